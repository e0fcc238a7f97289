program hostmethodsbench;
{$mode delphi}
uses Classes;
var
  sl: TStringList;
  i, total: Integer;
begin
  sl := TStringList.Create;
  total := 0;
  for i := 1 to 7000000 do
  begin
    sl.Add('item');
    if sl.Count = 1000 then
    begin
      total := total + sl.Count;
      sl.Clear;
    end;
  end;
  WriteLn(total + sl.Count);
  sl.Free;
end.
