begin
  Print(TestDefault(1, 2, 3));
end.
// expect error: 2:20 Too many actual parameters
