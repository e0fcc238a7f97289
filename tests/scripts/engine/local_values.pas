// A procedure's locals keep their values from one call to the next; a recursive activation starts from
// the caller's current values, and the caller's values are back after it returns.
procedure P(n: Integer);
var
  x: Integer;
begin
  Print('enter ' + IntToStr(n) + ' x=' + IntToStr(x));
  x := x + 10 * n;
  if n > 1 then
    P(n - 1);
  Print('leave ' + IntToStr(n) + ' x=' + IntToStr(x));
end;

begin
  P(1);
  // expect: enter 1 x=0
  // expect: leave 1 x=10
  P(1);
  // expect: enter 1 x=10
  // expect: leave 1 x=20
  P(2);
  // expect: enter 2 x=20
  // expect: enter 1 x=40
  // expect: leave 1 x=50
  // expect: leave 2 x=40
  P(1);
  // expect: enter 1 x=40
  // expect: leave 1 x=50
end.
