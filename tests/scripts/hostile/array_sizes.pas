// Array sizes whose element counts or offsets overflow fail cleanly instead of writing past the elements.
procedure WholeRange;
var b: array[-2147483648..2147483647, 1..0] of Integer;
begin
  Print(Length(b));           // the first dimension, kept within the integer range
  b[0, 1] := 5;
end;

var v: Variant;
begin
  try WholeRange; except Print(ExceptionMessage); end;      // expect: 2147483647
                                                            // expect: Variant array bounds error
  try v := VarArrayCreate([-2147483648, 2147483647, 1, 0], 12); except Print(ExceptionMessage); end;  // expect: Out of memory
  v := VarArrayCreate([-2147483648, -2147483647], 12);
  v[-2147483647] := 7;
  Print(v[-2147483647]);                                    // expect: 7
  try v := VarArrayCreate([2147483647, -2147483648], 12); except Print(ExceptionMessage); end;  // expect: Variant array bounds error
end.
