// JScript: string list values, comma text, dates and the format functions.
var sl = new TStringList;
sl.CommaText = "a=1,b=2";
Print(sl.Values["b"]);                            // expect: 2
sl.Values["c"] = "3";
Print(sl.CommaText);                              // expect: a=1,b=2,c=3
Print(FormatDateTime("dd.mm.yyyy", EncodeDate(2024, 2, 29)));   // expect: 29.02.2024
Print(FormatFloat("0.00", 2.5) + " " + IntToStr(Round(2.5)));  // expect: 2.50 2
sl.Free();
