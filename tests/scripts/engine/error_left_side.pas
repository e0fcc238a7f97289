const
  N = 5;
begin
  N := 6;
end.
// expect error: 4:4 Left side cannot be assigned to
