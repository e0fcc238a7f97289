#language BasicScript
' The Russian stemmer, word by word and over a list.
Dim L
Msg_Add(Word_PorterStemming("книги") & " " & Word_PorterStemming("красивая") & " " & Word_PorterStemming("бегающий"))  ' expect: книг красив бега
Msg_Add(Word_PorterStemming("читавший") & " " & Word_PorterStemming("сделавшись") & " " & Word_PorterStemming("радостью"))  ' expect: чита сдела радост
Msg_Add(Слово_СтеммерПортера("новейший") & " " & Слово_СтеммерПортера("длинный") & " " & Слово_СтеммерПортера("смотрели"))  ' expect: нов длин смотрел
Msg_Add(WORD_PORTERSTEMMING("мыться") & " " & word_porterstemming(" Ёлка ") & " " & Word_PorterStemming("кот"))  ' expect: мыт елк кот
Msg_Add(Word_PorterStemming("я") & " " & Word_PorterStemming("ВТ"))  ' expect: я вт
L = New TStringList
L.Add("Книги")
L.Add("")
L.Add(" бегающий ")
Msg_Add(IntToStr(ListWords_PorterStemming(L)))   ' expect: 2
Msg_Add(L.Strings(0) & "|" & L.Strings(1) & "|" & L.Strings(2))  ' expect: книг||бега
Msg_Add(IntToStr(СписокСлов_СтеммерПортера(L)))  ' expect: 2
L.Free

