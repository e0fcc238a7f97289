program strings;
{$mode delphiunicode}
uses SysUtils;
var
  s, piece: String;
  i, k, total: LongInt;
begin
  s := '';
  for i := 1 to 200000 do
    s := s + IntToStr(i) + ';';
  total := 0;
  for k := 1 to 20000 do
  begin
    piece := Copy(s, k * 50, 12);
    total := total + Pos(';', piece);
  end;
  for k := 1 to 100 do
    total := total + Pos(';' + IntToStr(190000 + k * 97) + ';', s) mod 1000;
  WriteLn(IntToStr(Length(s)) + ' ' + IntToStr(total));
end.
