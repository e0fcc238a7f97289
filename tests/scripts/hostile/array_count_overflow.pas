// The element count of this array overflows 64 bits: the declaration is refused (arrays are made when the
// program is built), nothing is written past the elements.
var a: array[0..769545, 0..494769, 0..48448660] of Integer;   // expect error: 3:39 Out of memory
begin
  a[0, 0, 4] := 12345;
  Print(a[0, 0, 4]);
end.
