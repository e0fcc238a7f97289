// An assignment that combines the target with a value reads the target first, then the value: a value
// that changes the target does not change what is combined.
var
  g: Integer;
  f: Extended;
  s: String;
  v: Variant;

function BumpG: Integer;
begin
  g := g + 100;
  Result := 1;
end;

function BumpF: Extended;
begin
  f := f + 100;
  Result := 0.5;
end;

function BumpS: String;
begin
  s := s + '!';
  Result := 'b';
end;

function BumpV: Variant;
begin
  v := 'changed';
  Result := 2;
end;

begin
  g := 1;
  g := g + BumpG;
  Print(g);                        // expect: 2
  g := 1;
  g := g * BumpG;
  Print(g);                        // expect: 1
  g := 5;
  g := BumpG + g;
  Print(g);                        // expect: 106
  f := 1;
  f := f + BumpF;
  Print(f);                        // expect: 1.5
  s := 'a';
  s := s + BumpS;
  Print(s);                        // expect: ab
  s := 'a';
  s := s + BumpS + 'c';
  Print(s);                        // expect: abc
  v := 3;
  v := v - BumpV;
  Print(v);                        // expect: 1
end.
