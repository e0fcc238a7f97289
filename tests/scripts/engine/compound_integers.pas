// Integer compound assignments (`x := x op y`) through the integer path: results beyond 32 bits, values
// that are not integers, and values that change the target, with a constant, a variable or an expression.
var
  v, w: Variant;
  i, k: Integer;

function HalfAndChange: Variant;
begin
  v := 100;
  Result := 0.5;
end;

function OneAndChange: Integer;
begin
  i := 1000;
  Result := 1;
end;

begin
  v := 2147483647;
  v := v + 1;
  Print(v);                        // expect: 2147483648
  v := 2147483647;
  k := 1;
  v := v + k;
  Print(v);                        // expect: 2147483648
  v := -2147483647;
  v := v - (k * 2);
  Print(v);                        // expect: -2147483649
  v := 65536;
  v := v * (k * 65536);
  Print(v);                        // expect: 4294967296
  v := 3;
  v := v + HalfAndChange;
  Print(v);                        // expect: 3.5
  v := 3;
  w := 0.25;
  v := v + (w * 2);
  Print(v);                        // expect: 3.5
  i := 5;
  i := i - OneAndChange;
  Print(i);                        // expect: 4
  i := 5;
  i := i * (k + OneAndChange);
  Print(i);                        // expect: 10
end.
