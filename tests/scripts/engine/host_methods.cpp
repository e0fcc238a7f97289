// Host methods from declaration strings: by-reference write-back, defaults, the later of two names.
Variant a = "left", b = "right", t = true;
{
  TestSwap(a, b);
  Print(a);                        // expect: right
  Print(TestDefault(1));           // expect: 107
  Print(TestTwice());              // expect: 2
  try { Print(10 / t); } except { Print(ExceptionClassName); }   // expect: EVariantInvalidOpError
  int zero = 0;
  try { Print(1 % zero); } except { Print(ExceptionMessage); }     // expect: Division by zero
}
