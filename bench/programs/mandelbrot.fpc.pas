program mandelbrotbench;
{$mode delphi}
{$minfpconstprec 64}
var
  n, px, py, it, count: Integer;
  cr, ci, zr, zi, t: Double;
begin
  n := 900;
  count := 0;
  for py := 0 to n - 1 do
  begin
    ci := py * 2.5 / n - 1.25;
    for px := 0 to n - 1 do
    begin
      cr := px * 2.5 / n - 2.0;
      zr := 0.0; zi := 0.0; it := 0;
      while (it < 50) and (zr * zr + zi * zi <= 4.0) do
      begin
        t := zr * zr - zi * zi + cr;
        zi := 2.0 * zr * zi + ci;
        zr := t;
        it := it + 1;
      end;
      if it = 50 then count := count + 1;
    end;
  end;
  WriteLn(count);
end.
