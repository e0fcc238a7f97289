' Time functions from BasicScript; the hour, minute and second parts come back through the arguments.
Dim h, m, s
h = 1
m = 2
s = 3
If Time_String_to_HMS("21ю07ю09", h, m, s) Then
  Print(h * 10000 + m * 100 + s)                    ' expect: 210709
End If
Print(Time_Normalize("9:5", "."))                    ' expect: 09.05.00
Print(Time_HMS_to_String(7, 3, -1))                  ' expect: 07:03
Print(Time_Compare("10:00", "9:59"))                 ' expect: 1
Print(Time_ID_Get("09:05:30"))                       ' expect: 90530
Print("[" & Время_Нормализовать("25:00") & "]")      ' expect: []
