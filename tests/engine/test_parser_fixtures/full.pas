#language PascalScript
program Demo;
uses 'unit1.pas';

const
  N = 10;
  Name = 'it''s' + #13#10;
var
  i, j: Integer;
  s: String = 'x';
  a: array [0..N, 1..2] of Integer;
  b: array of Variant;
  f: Extended;

function Sum(const x, y: Integer; var r: Integer): Integer;
var k: Integer;
begin
  r := x + y;
  Result := r * 2 div 3 mod 4;
  exit;
end;

procedure Show(msg: String = 'hi');
begin
  ShowMessage(msg);
end;

begin
  f := -1.5e3 + $FF;
  for i := 1 to N do
    if (i mod 2 = 0) and not (i in [1, 3..5]) then
      continue
    else if i >= 7 then
      break;
  for j := N downto 1 do begin end;
  while i <> 0 do i := i - 1;
  repeat
    Inc(i);
  until i > 3;
  case i of
    1, 2: s := 'a';
    3..5:
  else
    s := 'z';
  end;
  try
    a[1, 2] := Sum(1, 2, j);
  except
    ShowMessage(ExceptionMessage);
  end;
  try Show; finally Show('x'); end;
  with Form1, Button do Caption := <Global.Title>;
  s := s + Copy(s, 1, 2) + IntToStr(@i);
  b := TStringList.Create.Text;
  if f is TObject then f := f shl 2 xor 1 shr 1;
end.
