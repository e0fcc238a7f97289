var
  sl: TStringList;
begin
  Print(sl.Names.Count);
end.
// expect error: 4:23 Index required
