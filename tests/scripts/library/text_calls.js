// Text functions from JScript: strings, transliteration, URL coding and the stemmer over a list.
var L = new TStringList;
Msg_Add(String_Chars_Replace("a-b_c", "-_", " ") + "|" + String_Extend("abcdef", 3));  // expect: a b c|abc
Msg_Add(IntToStr(String_ParseWords("b a b", L, " ", false)) + " " + L.CommaText);     // expect: 2 b,a
Msg_Add(FloatToStr(RoundTo(2.345678)) + " " + IntToStr(StrToIntDef("$FF")));          // expect: 2.35 255
Msg_Add(String_CyrToLat("объект") + " " + Url_Decode("%d0%af"));                      // expect: ob`ekt Я
L.Clear();
L.Add("Книги"); L.Add(" бегающий ");
Msg_Add(IntToStr(ListWords_PorterStemming(L)) + " " + L.Strings[0] + " " + L.Strings[1]);  // expect: 2 книг бега
L.Free();
