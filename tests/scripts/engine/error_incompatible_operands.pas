begin
  Print('a' + 1);
end.
// expect error: 2:14 Incompatible types
