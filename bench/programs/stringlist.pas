#language PascalScript
var
  sl: TStringList;
  i, found: Integer;
begin
  sl := TStringList.Create;
  for i := 1 to 200000 do
    sl.Add(IntToStr((i * 7919) mod 200003));
  sl.Sorted := True;
  found := 0;
  for i := 1 to 200000 do
    if sl.IndexOf(IntToStr(i * 2)) >= 0 then
      found := found + 1;
  Msg_Add(IntToStr(sl.Count) + ' ' + IntToStr(found) + ' ' + sl[0] + ' ' + sl[199999]);
  sl.Free;
end.
