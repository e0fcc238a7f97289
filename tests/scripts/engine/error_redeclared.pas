var
  x: Integer;
  x: String;
begin
end.
// expect error: 3:4 Identifier redeclared: 'x'
