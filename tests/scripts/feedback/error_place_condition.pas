#language PascalScript
var i: Integer;
begin
  i := 2;
  while 10 div i > 0 do
  begin
    Print(i);
    i := i - 1;
  end;
end.
// The condition fails after the body has run twice: the while statement was executing, not the body's
// last statement.
// expect: 2
// expect: 1
// expect runtime error: Division by zero
// expect runtime error at: 5:3
