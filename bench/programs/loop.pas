#language PascalScript
var
  i, s: Integer;
begin
  s := 0;
  for i := 1 to 24000000 do
    if (i mod 3 = 0) or (i mod 5 = 0) then
      s := (s + i mod 1000) mod 1000007
    else
      s := s + 1;
  Msg_Add(IntToStr(s));
end.
