' Text functions from BasicScript: strings, a section of a string list, transliteration and the stemmer.
' The file's last line is a statement without a line end.
Dim L, R
Msg_Add(String_Extend("7", 3, "0", 0) & " " & String_Word_Get("a;;b", 2, ";"))      ' expect: 007 b
Msg_Add(IfThen(String_IsNumber("1.5")) & IfThen(String_IsInteger("1.0")))          ' expect: 10
L = New TStringList
R = New TStringList
L.Add("[Main]")
L.Add("Width=10")
Msg_Add(IntToStr(TStrings_Topic_Extract("main", L, R)) & " " & TStrings_Topic_Param_Value_Get("Main", "width", L))  ' expect: 1 10
L.Free
R.Free
Msg_Add(Url_Decode(Url_Encode("Я b")))                                              ' expect: Я b
Msg_Add(Строка_КириллицаВЛатиницу("ЧАЙ") & " " & Word_PorterStemming("книги"))     ' expect: CHAIJ книг
' expect: SHuka
Msg_Add(String_CyrToLat("Щука"))