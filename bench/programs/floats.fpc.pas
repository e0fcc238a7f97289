program floats;
var
  a, b, c: array[0..229, 0..229] of Double;
  i, j, k: LongInt;
  sum, acc: Double;
begin
  for i := 0 to 229 do
    for j := 0 to 229 do
    begin
      a[i, j] := ((i * j) mod 7) + 0.5;
      b[i, j] := ((i + j) mod 5) - 1.25;
    end;
  for i := 0 to 229 do
    for j := 0 to 229 do
    begin
      acc := 0;
      for k := 0 to 229 do
        acc := acc + a[i, k] * b[k, j];
      c[i, j] := acc;
    end;
  sum := 0;
  for i := 0 to 229 do
    for j := 0 to 229 do
      sum := sum + c[i, j];
  WriteLn(Round(sum * 8));
end.
