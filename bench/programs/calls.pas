#language PascalScript
var
  i, n: Integer;
  v: Variant;
begin
  v := 7;
  n := 0;
  for i := 1 to 18000000 do
    n := n + VarArray_Val_Get(v, i);
  Msg_Add(IntToStr(n));
end.
