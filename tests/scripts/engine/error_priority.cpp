int a, b, c, d;
{
  if (a < b && c < d) Print("x");
}
// expect error: 3:19 Incompatible types
