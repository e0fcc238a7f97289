#language C++Script
// Transliteration and URL coding (over UTF-8 bytes).
{
  Msg_Add(String_CyrToLat("Щука жёлтая, №5"));        // expect: SHuka geltaja, N5
  Msg_Add(Строка_КириллицаВЛатиницу("ЧАЙ"));          // expect: CHAIJ
  Msg_Add(string_cyrtolat("мальчик"));                // expect: malchik
  Msg_Add(String_CyrToLat("объект"));                 // expect: ob`ekt
  Msg_Add(Url_Encode("a b-c.txt"));                   // expect: a+b%2Dc.txt
  Msg_Add(Url_Encode("100%"));                        // expect: 100%25
  Msg_Add(URL_ENCODE("Я"));                           // expect: %D0%AF
  Msg_Add(Url_Decode("a+b%2dc"));                     // expect: a b-c
  Msg_Add(Url_Decode("%d0%af"));                      // expect: Я
  Msg_Add(Url_Decode("%DF"));                         // expect: Я
  Msg_Add(IntToStr(Length(Url_Decode("%zz1"))) + IntToStr(Ord(Url_Decode("%zz1")[1])) + Url_Decode("%zz1")[2]);  // expect: 201
  Msg_Add(Url_Decode("50%"));                         // expect: 50%
  Msg_Add(Url_Decode(Url_Encode("Привет, мир! ~/x?a=1&b=2")));  // expect: Привет, мир! ~/x?a=1&b=2
}
