// Priorities, types and operators of expressions.
var
  i: Integer;
  e: Extended;
  s: String;
  b: Boolean;
  v: Variant;
begin
  Print(2 + 3 * 4);          // expect: 14
  Print(7 / 2);              // expect: 3.5
  Print(7 div 2);            // expect: 3
  Print(7 mod 3);            // expect: 1
  Print(1 - 2 - 3);          // expect: -4
  Print(-2 * 3);             // expect: -6
  Print((1 + 2) * 3);        // expect: 9
  b := False;
  Print(not b and True);     // expect: True
  e := 7 / 2;
  Print(e);                  // expect: 3.5
  i := 5;
  Print(i in [1, 3..5]);     // expect: True
  Print(2 in [1, 3..5]);     // expect: False
  Print(1 in [1, 3..5]);     // expect: True
  s := 'ab';
  s := s + 'c';
  Print(s);                  // expect: abc
  v := 'x';
  Print(v + 1);
end.
// expect runtime error: Invalid variant type cast
