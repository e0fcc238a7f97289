// Conversions at their edges: a time without a date, blanks around a float, float overflow.
var
  d: Extended;
  v: Variant;
begin
  Print(VarToStr(EncodeTime(12, 30, 0, 0)));      // expect: 12:30:00
  v := EncodeTime(8, 5, 9, 0);
  Print(v);                                       // expect: 08:05:09
  Print(StrToFloat(' 1.5 '));                     // expect: 1.5
  Print(StrToFloat(#9'2.25'));                    // expect: 2.25
  Print(ValidFloat(' 3 '));                       // expect: True
  Print(ValidFloat(' 3 x'));                      // expect: False
  try
    d := 1e308;
    d := d * 10;
    Print(d);
  except
    Print(ExceptionClassName + ': ' + ExceptionMessage);   // expect: EOverflow: Floating point overflow
  end;
  try
    v := 1e308;
    v := v + 1e308;
    Print(v);
  except
    Print(ExceptionMessage);                      // expect: Floating point overflow
  end;
  try
    Print(1e300 / 1e-300);
  except
    Print(ExceptionMessage);                      // expect: Floating point overflow
  end;
  Print(Exp(1000));
end.
// expect runtime error: Floating point overflow
