{ Appending to a text variable: s := s + a + b ... keeps the expression's rules and order. }
var
  s, t: String;
  v: Variant;
  i: Integer;

function Grow(x: String): String;
begin
  s := s + '!';
  Result := x;
end;

function Replace(x: String): String;
begin
  s := 'new';
  Result := x;
end;

begin
  s := 'a';
  t := s;
  s := s + 'b' + 'c';
  Msg_Add(s + ' ' + t);           // expect: abc a
  for i := 1 to 3 do
    s := s + IntToStr(i) + ';';
  Msg_Add(s);                     // expect: abc1;2;3;
  s := 'x';
  s := s + Grow('y') + 'z';
  Msg_Add(s);                     // expect: xyz
  s := 'x';
  s := s + Replace('y') + 'z';
  Msg_Add(s);                     // expect: xyz
  v := '1';
  v := v + '2' + 3;
  Msg_Add(VarToStr(v));           // expect: 15
  v := 'p';
  v := v + 'q' + 'r';
  Msg_Add(v);                     // expect: pqr
  v := 5;
  v := v + 1 + 2;
  Msg_Add(VarToStr(v));           // expect: 8
  s := 'k';
  s := s + s + s;
  Msg_Add(s);                     // expect: kkk
end.
