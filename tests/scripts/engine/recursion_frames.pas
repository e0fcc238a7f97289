// Recursive activations of procedures with more locals than a small frame holds, with by-reference
// parameters and with failing numeric arguments: each activation starts from its caller's locals and
// gives them back, also when a deeper activation or an argument fails.
function Many(n: Integer; s: String): String;
var
  a, b, c, d, e, f, g, h: Integer;
  t: String;
begin
  t := s + '|' + IntToStr(a + b + c + d + e + f + g + h);
  a := a + n;
  h := h + 7;
  if n > 0 then
    t := t + '(' + Many(n - 1, s + IntToStr(n)) + ')';
  Result := t + ':' + IntToStr(a) + ',' + IntToStr(h) + ',' + s;
end;

function Fails(n: Integer): Integer;
var
  a, b, c, d, e, f, g, h, k: Integer;
begin
  a := n;
  k := n * 10;
  if n = 0 then
    Result := 100 div n
  else
    try
      Result := Fails(n - 1);
    except
      Result := a + k;
    end;
end;

function Pair(x, y: Integer): Integer;
begin
  if x = 0 then
    Result := y
  else
    try
      // At x = 2 the second argument fails after the first one was evaluated.
      Result := Pair(x - 1, 10 div (x - 2) + y);
    except
      Result := 1000 + x * 10 + y;
    end;
end;

procedure Sum(var total: Integer; n: Integer);
begin
  if n > 0 then
  begin
    total := total + n;
    Sum(total, n - 1);
    total := total * 2;
  end;
end;

var
  x: Integer;
begin
  Print(Many(2, 's'));
  // expect: s|0(s2|9(s21|17:3,21,s21):3,14,s2):2,7,s
  Print(Many(0, 'u'));
  // expect: u|9:2,14,u
  Print(IntToStr(Fails(3)));
  // expect: 11
  Print(IntToStr(Fails(2)));
  // expect: 11
  Print(IntToStr(Pair(3, 1)));
  // expect: 1031
  Print(IntToStr(Pair(1, 5)));
  // expect: -5
  x := 1;
  Sum(x, 3);
  Print(IntToStr(x));
  // expect: 56
end.
