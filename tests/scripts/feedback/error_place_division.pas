#language PascalScript
var a, b: Integer;
begin
  a:= 0; b := 1 div a;
  Print('not reached');
end.
// A run-time error is placed at the statement that was executing: line 4, column 10.
// expect runtime error: Division by zero
// expect runtime error at: 4:10
