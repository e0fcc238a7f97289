program stringlistbench;
{$mode delphiunicode}
uses SysUtils, Classes;
var
  sl: TStringList;
  i, found: LongInt;
begin
  sl := TStringList.Create;
  for i := 1 to 200000 do
    sl.Add(IntToStr((Int64(i) * 7919) mod 200003));
  sl.Sorted := True;
  found := 0;
  for i := 1 to 200000 do
    if sl.IndexOf(IntToStr(i * 2)) >= 0 then
      Inc(found);
  WriteLn(IntToStr(sl.Count) + ' ' + IntToStr(found) + ' ' + sl[0] + ' ' + sl[199999]);
  sl.Free;
end.
