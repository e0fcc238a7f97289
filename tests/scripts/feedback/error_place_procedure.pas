#language PascalScript
procedure Check(n: Integer);
begin
  Print('check ' + IntToStr(n));
  if n > 1 then
    RaiseException('too big: ' + IntToStr(n));
end;
begin
  Check(1); Check(2);
  Print('not reached');
end.
// The error is placed inside the procedure, not at the call on line 9.
// expect: check 1
// expect: check 2
// expect runtime error: too big: 2
// expect runtime error at: 6:5
