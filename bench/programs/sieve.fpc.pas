program sieve;
var
  composite: array[0..2000000] of Boolean;
  i, j, count: LongInt;
begin
  FillChar(composite, SizeOf(composite), 0);
  count := 0;
  for i := 2 to 2000000 do
    if not composite[i] then
    begin
      Inc(count);
      j := i + i;
      while j <= 2000000 do
      begin
        composite[j] := True;
        j := j + i;
      end;
    end;
  WriteLn(count);
end.
