#language JScript
// Time functions from JScript, names in any letter case, the by-reference parts written back.
var h = 1, m = 2, s = 3;
Msg_Add("[" + time_plus_minutes("23:50", 20) + "]");     // expect: []
Msg_Add("[" + TIME_PLUS_MINUTES("09:50", 25) + "]");     // expect: [10:15]
if (String_IsTime("9ю05")) Msg_Add("time");              // expect: time
if (!Time_String_to_HMS("abc", h, m, s)) Msg_Add(IntToStr(h) + IntToStr(m) + IntToStr(s)); // expect: 123
if (Time_String_to_HMS("6.5.4", h, m, s)) Msg_Add(IntToStr(h) + IntToStr(m) + IntToStr(s)); // expect: 654
Msg_Add(IntToStr(Time2_Minus_Time1("09:30", "11:15"))); // expect: 105
Msg_Add(Время_Нормализовать("7 3", "-"));               // expect: 07-03-00
