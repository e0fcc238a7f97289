#language PascalScript
var
  a: array[0..199999] of Integer;
  seed, pass, i, check: Integer;

procedure QSort(lo, hi: Integer);
var
  i, j, p, t: Integer;
begin
  i := lo;
  j := hi;
  p := a[(lo + hi) div 2];
  repeat
    while a[i] < p do i := i + 1;
    while a[j] > p do j := j - 1;
    if i <= j then
    begin
      t := a[i];
      a[i] := a[j];
      a[j] := t;
      i := i + 1;
      j := j - 1;
    end;
  until i > j;
  if lo < j then QSort(lo, j);
  if i < hi then QSort(i, hi);
end;

begin
  seed := 42;
  check := 0;
  for pass := 1 to 4 do
  begin
    for i := 0 to 199999 do
    begin
      seed := (seed * 16807) mod 2147483647;
      a[i] := seed mod 1000000;
    end;
    QSort(0, 199999);
    for i := 1 to 199999 do
      if a[i - 1] > a[i] then check := check - 1000000;
    check := (check + a[0] + a[100000] + a[199999]) mod 1000000007;
  end;
  Msg_Add(IntToStr(check));
end.
