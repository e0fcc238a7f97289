program calls;
{$mode delphi}
function ValGet(v: Variant; i: Integer): Variant;
begin
  Result := 0;
end;
var
  i, n: Integer;
  v: Variant;
begin
  v := 7;
  n := 0;
  for i := 1 to 18000000 do
    n := n + ValGet(v, i);
  WriteLn(n);
end.
