// `delete` needs an object.
int x;
{
  delete x;
}
// expect error: 4:11 Class type required
