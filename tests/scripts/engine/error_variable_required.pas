var
  sl: TStringList;
begin
  Print(@sl.Count);
end.
// expect error: 4:9 Variable required
