// `new` needs a class.
int x, y;
{
  x = new y;
}
// expect error: 4:12 Class type required
