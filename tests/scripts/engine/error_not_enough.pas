begin
  Print(TestDefault());
end.
// expect error: 2:20 Not enough actual parameters
