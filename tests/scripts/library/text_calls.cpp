// Text functions from C++Script: strings, a string list saved in an encoding, and the stemmer.
TStringList L = new TStringList;
TStringList R = new TStringList;
string fn;
{
  Msg_Add(IntToStr(String_Words_Count("  a  b ")) + " " + String_Extend("ab", 5, "xy", 0));  // expect: 2 xyxya
  Msg_Add(IntToStr(Строка_ВЦелоеЧисло("4x", 7)) + " " + FloatToStr(StrToFloatDef(" 2.5 ")));  // expect: 7 2.5
  fn = Program_Startup_Dir + "list.txt";
  L.Add("Жук");
  if (TStrings_SaveToFile(fn, L, "WINDOWS-1251") && TStrings_LoadFromFile(fn, R, "cp1251")) Msg_Add(R[0]);  // expect: Жук
  Msg_Add(Word_PorterStemming("красивая") + " " + WORD_PORTERSTEMMING("мыться"));  // expect: красив мыт
  delete L;
  delete R;
}
