#language JScript
// String lists as files and on the clipboard, and the sectioned text of a seven-line list.
var L = new TStringList;
var R = new TStringList;
L.Add("; settings"); L.Add("[Main]"); L.Add(" Width = 10 "); L.Add(""); L.Add("Title=A=B"); L.Add("[Other]"); L.Add("Width=5");
Msg_Add(IntToStr(TStrings_Topic_Extract("Main", L, R)));            // expect: 2
Msg_Add(R.Strings[0] + "|" + R.Strings[1]);                         // expect: Width = 10|Title=A=B
Msg_Add(IntToStr(TStrings_Раздел_Выделить("[main]", L, R)));        // expect: 2
Msg_Add(TStrings_Topic_Param_Value_Get("Main", "width", L));        // expect: 10
Msg_Add(TStrings_Topic_Param_Value_Get("Main", "Title", L));        // expect: A=B
Msg_Add(TStrings_Topic_Param_Value_Get("Main", "Height", L, "7"));  // expect: 7
Msg_Add(TStrings_Topic_Param_Value_Get("None", "Width", L, "x"));   // expect: x
Msg_Add(IfThen(TStrings_Topic_Param_Value_Set("Main", "Width", L, "20")));  // expect: 1
Msg_Add(L.Strings[2]);                                              // expect: Width=20
Msg_Add(IfThen(TStrings_Topic_Param_Value_Set("Main", "Height", L, "3")));  // expect: 1
Msg_Add(L.Strings[5] + "|" + L.Strings[6]);                         // expect: Height=3|[Other]
Msg_Add(IfThen(TStrings_Раздел_Параметр_Значение_Записать("Other", "Height", L, "4"))); // expect: 1
Msg_Add(L.Strings[L.Count - 1]);                                    // expect: Height=4
Msg_Add(IfThen(TStrings_Topic_Param_Value_Set("None", "A", L, "1")));       // expect: 0
Msg_Add(IntToStr(L.Count));                                         // expect: 9
R.Clear();
Msg_Add(IfThen(TStrings_Topic_Param_Value_Set("Main", "A", R, "1")));       // expect: 0
Msg_Add(IntToStr(R.Count));                                         // expect: 0

// Files in named encodings, written into the program folder.
var fn = Program_Startup_Dir + "text_list.txt";
Msg_Add(IfThen(TStrings_SaveToFile(fn, L)));                        // expect: 1
Msg_Add(IfThen(TStrings_LoadFromFile(fn, R, "utf-8")));             // expect: 1
Msg_Add(IntToStr(R.Count) + " " + R.Strings[2]);                    // expect: 9 Width=20
L.Clear(); L.Add("Жук");
Msg_Add(IfThen(TStrings_СохранитьВФайл(fn, L, "WINDOWS-1251")));    // expect: 1
Msg_Add(IfThen(TStrings_LoadFromFile(fn, R, "KOI8R")) + IfThen(R.Strings[0] == "Жук"));  // expect: 10
Msg_Add(IfThen(TStrings_ЗагрузитьИзФайла(fn, R, "cp1251")) + R.Strings[0]);        // expect: 1Жук
Msg_Add(IfThen(TStrings_LoadFromFile(fn + ".none", R)) + IntToStr(R.Count));      // expect: 00

// The clipboard.
L.Clear(); L.Add("one"); L.Add("two");
Msg_Add(IfThen(TStrings_SaveToClipboard(L)));                       // expect: 1
Msg_Add(IfThen(String_LoadFromClipboard() == "one\r\ntwo\r\n"));   // expect: 1
Msg_Add(IfThen(TStrings_LoadFromClipboard(R, true)) + R.CommaText); // expect: 1one,two
Msg_Add(IfThen(TStrings_ЗагрузитьИзClipboard(R)) + IntToStr(R.Count));  // expect: 00
L.Free();
R.Free();
