// Time functions from C++Script; the hour, minute and second parts come back through the arguments.
int h = 1, m = 2, s = 3;
{
  if (!Time_String_to_HMS("abc", h, m, s)) Print(h * 10000 + m * 100 + s);   // expect: 10203
  if (time_string_to_hms(" 6.5.4 ", h, m, s)) Print(h * 10000 + m * 100 + s); // expect: 60504
  Print(Time_Hour_Extract("24:10", -1));                // expect: -1
  Print(Time_Seconds_Extract("10:20:3x", 5));           // expect: 5
  Print(Time_Plus_Minutes("09:50:12", 25, true));       // expect: 10:15:12
  Print(Time2_Minus_Time1("11:15", "09:30"));           // expect: 0
}
