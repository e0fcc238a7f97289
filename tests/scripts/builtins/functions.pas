// Built-in functions: conversions, strings, dates, math and the by-reference procedures.
var
  i, y, m, d, h, n, s, ms: Integer;
  t: String;
  a: Variant;
begin
  Print(IntToStr(42) + '|' + FloatToStr(1.5) + '|' + FloatToStr(1e20) + '|' + BoolToStr(True) + '|' + BoolToStr(False));
  // expect: 42|1.5|1E20|-1|0
  Print(NameCase('hELLO wORLD'));
  // expect: Hello World
  Print(CompareText('abc', 'ABD'));
  // expect: -1
  Print(IntToStr(CompareText('ABC', 'abc')) + ' ' + IntToStr(CompareText('b', 'A')));
  // expect: 0 1
  Print(Length([1, 2, 3]));
  // expect: 3
  Print(Length(12345));
  // expect: 5
  i := 10;
  Inc(i);
  Inc(i, 5);
  Dec(i);
  Print(i);
  // expect: 15
  Print(IntToStr(Round(2.5)) + ' ' + IntToStr(Round(3.5)) + ' ' + IntToStr(Round(-2.5)) + ' ' + IntToStr(Trunc(-2.7)));
  // expect: 2 4 -2 -2
  Print(FloatToStr(Int(-2.7)) + ' ' + FloatToStr(Frac(2.25)) + ' ' + FloatToStr(Sqrt(16)) + ' ' + FloatToStr(Abs(-3.5)));
  // expect: -2 0.25 4 3.5
  Print(Format('%d-%s', [5, 'x']));
  // expect: 5-x
  Print(Format('%5.2f|%-4d|%x|%3:s', [3.14159, 7, 255, 'idx']));
  // expect:  3.14|7   |FF|idx
  Print(FormatFloat('#,##0.00', 1234567.891));
  // expect: 1 234 567.89
  Print(DaysInMonth(2024, 2));
  // expect: 29
  Print(IntToStr(DaysInMonth(2023, 2)) + ' ' + BoolToStr(IsLeapYear(2000)));
  // expect: 28 -1
  Print(FormatDateTime('yyyy-mm-dd hh:nn', EncodeDate(2025, 1, 21) + EncodeTime(18, 30, 0, 0)));
  // expect: 2025-01-21 18:30
  DecodeDate(EncodeDate(2024, 2, 29), y, m, d);
  DecodeTime(EncodeTime(12, 17, 46, 660), h, n, s, ms);
  Print(Format('%d/%d/%d %d:%d:%d.%d', [y, m, d, h, n, s, ms]));
  // expect: 2024/2/29 12:17:46.660
  Print(DayOfWeek(EncodeDate(2025, 1, 21)));
  // expect: 3
  Print(DateToStr(StrToDate('21.01.2025')) + ' ' + TimeToStr(StrToTime('7:05 PM')) + ' ' + DateTimeToStr(StrToDateTime('01.02.2024 10:20:30')));
  // expect: 21.01.2025 19:05:00 01.02.2024 10:20:30
  Print(FormatMaskText('000-00-00;0;_', '1234567'));
  // expect: 123-45-67
  t := 'Hello, world';
  Print(Copy(t, 8, 5) + '|' + IntToStr(Pos('world', t)) + '|' + IntToStr(Pos('x', t)));
  // expect: world|8|0
  Delete(t, 6, 7);
  Insert(' there', t, 6);
  Print(t);
  // expect: Hello there
  DeleteStr(t, 1, 6);
  Print(Uppercase(t) + Lowercase('ABC') + '[' + Trim('  x  ') + ']');
  // expect: THEREabc[x]
  Print(Chr(65) + IntToStr(Ord('a')) + IntToStr(Ord(Chr(1071))));
  // expect: A971071
  Print(IntToStr(StrToInt('$FF')) + ' ' + IntToStr(StrToInt('0x10')) + ' ' + IntToStr(StrToInt('-12')) + ' ' + IntToStr(StrToInt64('9000000000')));
  // expect: 255 16 -12 9000000000
  Print(FloatToStr(StrToFloat('2.5e3')) + ' ' + BoolToStr(StrToBool('True')) + ' ' + BoolToStr(StrToBool('0')));
  // expect: 2500 -1 0
  Print(BoolToStr(ValidInt('12')) + BoolToStr(ValidInt('1x')) + BoolToStr(ValidFloat('1.5')) + BoolToStr(ValidFloat('1,5')) + BoolToStr(ValidDate('29.02.2024')) + BoolToStr(ValidDate('30.02.2024')));
  // expect: -10-10-10
  t := 'abcdef';
  SetLength(t, 3);
  Print(t + '|' + VarToStr(Null) + '|' + ExtractFilePath('/home/user/file.txt'));
  // expect: abc||/home/user/
  a := VarArrayCreate([0, 2, 1, 2], varInteger);
  a[2, 2] := 7;
  Print(IntToStr(a[2, 2] + a[0, 1]) + ' ' + IntToStr(Length(a)) + ' ' + IntToStr(VarType(a) and varTypeMask));
  // expect: 7 3 12
  a := VarArrayCreate([0, 1], varVariant);
  SetLength(a, 5);
  Print(Length(a));
  // expect: 5
  Print(IntToStr(VarType(1)) + ' ' + IntToStr(VarType('s')) + ' ' + IntToStr(VarType(1.5)) + ' ' + IntToStr(VarType(True)) + ' ' + IntToStr(VarType(Now)));
  // expect: 3 256 5 11 7
  Print(FormatFloat('0.000', Pi));
  // expect: 3.142
  Print(FormatFloat('0.000000', Sin(1) + Cos(1) + ArcTan(1) + Tan(1) + Exp(1) + Ln(2)));
  // expect: 7.136008
  Randomize;
  Print(BoolToStr((Random >= 0) and (Random < 1) and (Date <= Now) and (Time < 1)));
  // expect: -1
  try
    Ln(0);
  except
    Print(ExceptionMessage);
  end;
  // expect: Invalid floating point operation
  try
    RaiseException('custom failure');
  except
    Print(ExceptionMessage);
  end;
  // expect: custom failure
  try
    StrToInt('x');
  except
    Print(ExceptionClassName + ': ' + ExceptionMessage);
  end;
  // expect: EConvertError: "x" is an invalid integer
  try
    DaysInMonth(2024, 13);
  except
    Print(ExceptionMessage);
  end;
  // expect: Month 13 is not in the range 1..12
  try
    a := CreateOleObject('No.Such.Server');
  except
    Print(ExceptionMessage);
  end;
  // expect: Invalid class string
  try
    SetLength(t, 2147483647);
  except
    Print(ExceptionClassName);
  end;
  // expect: EOutOfMemory
  try
    a := VarArrayCreate([0, 99999, 0, 99999], varInteger);
  except
    Print(ExceptionClassName);
  end;
  // expect: EOutOfMemory
  StrToDate('31.02.2024');
  // expect runtime error: Invalid date
end.
