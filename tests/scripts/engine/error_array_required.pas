var
  i: Integer;
begin
  Print(i[0]);
end.
// expect error: 4:11 Array type required
