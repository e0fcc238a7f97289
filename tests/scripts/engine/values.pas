// Strings by character, arrays with bounds, Variant arrays, sets against arrays, Variant kinds.
var
  s: String;
  a: array[1..3] of Integer;
  m: array[0..1, 0..2] of Variant;
  v: Variant;
  i: Integer;
begin
  s := 'hello';
  s[1] := 'J';
  Print(s);                        // expect: Jello
  Print(s[5]);                     // expect: o
  for i := 1 to 3 do a[i] := i * i;
  Print(a[1] + a[2] + a[3]);       // expect: 14
  m[1, 2] := 'corner';
  Print(m[1, 2]);                  // expect: corner
  v := 5;
  Print(VarType(v));               // expect: 3
  v := 'five';
  Print(VarType(v));               // expect: 256
  v := 2.5;
  Print(v * 2);                    // expect: 5
  v := VarArrayCreate([0, 2], varVariant);
  v[0] := 1;
  v[1] := Null;
  v[2] := 9;
  Print(5 in v);                   // expect: True
  Print(10 in v);                  // expect: False
  try
    Print(a[4]);
  except
    Print(ExceptionMessage);       // expect: Variant array bounds error
  end;
  try
    Print(s[6]);
  except
    Print(ExceptionMessage);       // expect: Range check error
  end;
  Print(StrToInt('x'));
end.
// expect runtime error: "x" is an invalid integer
