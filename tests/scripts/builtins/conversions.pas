// Text to number conversions: what is accepted, and the message of what is not.
procedure TryInt(s: String);
begin
  try
    Print(IntToStr(StrToInt64(s)));
  except
    Print(ExceptionMessage);
  end;
end;

procedure TryFloat(s: String);
begin
  try
    Print(FloatToStr(StrToFloat(s)));
  except
    Print(ExceptionMessage);
  end;
end;

begin
  TryInt(' 12');                   // expect: 12
  TryInt('12 ');                   // expect: "12 " is an invalid integer
  TryInt('-$10');                  // expect: -16
  TryInt('+5');                    // expect: 5
  TryInt('$');                     // expect: "$" is an invalid integer
  TryInt('0x');                    // expect: "0x" is an invalid integer
  TryInt('1e3');                   // expect: "1e3" is an invalid integer
  TryInt('9223372036854775807');   // expect: 9223372036854775807
  TryInt('9223372036854775808');   // expect: "9223372036854775808" is an invalid integer
  TryInt('$FFFFFFFFFF');           // expect: 1099511627775
  TryFloat('1.5');                 // expect: 1.5
  TryFloat(' 1.5');                // expect: 1.5
  TryFloat('-2.5E-3');             // expect: -0.0025
  TryFloat('.5');                  // expect: 0.5
  TryFloat('5.');                  // expect: 5
  TryFloat('1 000');               // expect: "1 000" is an invalid float
  TryFloat('INF');                 // expect: +Inf
  Print(BoolToStr(ValidInt('2147483647')) + BoolToStr(ValidInt('2147483648')) + BoolToStr(ValidInt('$FFFFFFFF')));
  // expect: -10-1
  Print(StrToInt('$FFFFFFFF'));    // expect: -1
end.
