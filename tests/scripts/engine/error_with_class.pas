var
  i: Integer;
begin
  with i do
    Print(1);
end.
// expect error: 4:9 Class type required
