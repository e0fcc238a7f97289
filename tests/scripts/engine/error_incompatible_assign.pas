var
  i: Integer;
begin
  i := 7 / 2;
end.
// expect error: 4:8 Incompatible types: 'Integer', 'Extended'
