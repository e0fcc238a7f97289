#language PascalScript
var
  composite: array[0..2000000] of Boolean;
  i, j, count: Integer;
begin
  count := 0;
  for i := 2 to 2000000 do
    if not composite[i] then
    begin
      count := count + 1;
      j := i + i;
      while j <= 2000000 do
      begin
        composite[j] := True;
        j := j + i;
      end;
    end;
  Msg_Add(IntToStr(count));
end.
