// A function's locals keep their values from one call to the next; a recursive activation starts from
// the caller's current values, and the caller's values are back after it returns.
void p(int n)
{
  int x;
  Print("enter " + IntToStr(n) + " x=" + IntToStr(x));
  x = x + 10 * n;
  if (n > 1) p(n - 1);
  Print("leave " + IntToStr(n) + " x=" + IntToStr(x));
}

{
  p(1);
  // expect: enter 1 x=0
  // expect: leave 1 x=10
  p(2);
  // expect: enter 2 x=10
  // expect: enter 1 x=30
  // expect: leave 1 x=40
  // expect: leave 2 x=30
  p(1);
  // expect: enter 1 x=30
  // expect: leave 1 x=40
}
