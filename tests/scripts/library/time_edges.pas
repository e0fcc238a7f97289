#language PascalScript
// The time-of-day functions on their edge cases; each result is printed as one message line.
var h, m, s: Integer;

procedure B(v: Boolean);
begin
  if v then Msg_Add('true') else Msg_Add('false');
end;

procedure N(v: Integer);
begin
  Msg_Add(IntToStr(v));
end;

procedure T(v: String);
begin
  Msg_Add('[' + v + ']');
end;

begin
  B(String_IsTime('9:05'));                  // expect: true
  B(String_IsTime('9.05.30'));               // expect: true
  B(Строка_ЭтоВремя('9ю05'));                // expect: true
  B(String_IsTime('9'));                     // expect: false
  B(String_IsTime('abc'));                   // expect: false
  B(String_IsTime(''));                      // expect: false
  B(String_IsTime('24:00'));                 // expect: false
  B(String_IsTime('12:60'));                 // expect: false
  B(String_IsTime('12:30:xx'));              // expect: true
  T(Time_Normalize('9:5'));                  // expect: [09:05:00]
  T(Time_Normalize('9:5', '.'));             // expect: [09.05.00]
  T(Time_Normalize('25:00'));                // expect: []
  T(Time_HMS_to_String(7, 3, -1));           // expect: [07:03]
  T(Time_HMS_to_String(7, 3, 9, '-'));       // expect: [07-03-09]
  T(Time_HMS_to_String(24, 0, 0));           // expect: []
  N(Time_Hour_Extract('23:10'));             // expect: 23
  N(Time_Hour_Extract('24:10', -1));         // expect: -1
  N(Time_Minutes_Extract('10'));             // expect: 0
  N(Time_Seconds_Extract('10:20:3x', 5));    // expect: 5
  N(Time_ID_Get('09:05:30'));                // expect: 90530
  N(Time_Compare('9:5', '09:05:00'));        // expect: 0
  N(Time_Compare('10:00', '9:59'));          // expect: 1
  N(Time2_Minus_Time1('09:30', '11:15'));    // expect: 105
  N(Time2_Minus_Time1('11:15', '09:30'));    // expect: 0
  N(Time2_Minus_Time1('10:00:10', '10:00:30')); // expect: 0
  T(Time_Plus_Minutes('09:50', 25));         // expect: [10:15]
  T(Time_Plus_Minutes('09:50:12', 25, true)); // expect: [10:15:12]
  T(Time_Plus_Minutes('23:50', 20));         // expect: []
  T(Time_Plus_Minutes('09:10', -20));        // expect: []
  T(Time_Plus_Minutes('', 5));               // expect: [00:00]
  h := 1; m := 2; s := 3;
  B(Time_String_to_HMS('abc', h, m, s));     // expect: false
  N(h * 10000 + m * 100 + s);                // expect: 10203
  B(Время_Строку_в_HMS(' 21ю07ю09 ', h, m, s)); // expect: true
  N(h * 10000 + m * 100 + s);                // expect: 210709
end.
