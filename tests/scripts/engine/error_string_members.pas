var
  s: String;
begin
  s.Length;
end.
// expect error: 4:11 Strings doesn't have properties or methods
