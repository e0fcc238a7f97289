// Members reached through an array element or a Variant-valued call are bound when the chain runs.
Variant a[2];
Variant getList() { return a[1]; }
{
  a[0] = new TStringList;
  a[1] = new TStringList;
  a[0].Add("x");
  a[0].Add("y");
  Print(a[0].Count);               // expect: 2
  Print(a[0][1]);                  // expect: y
  getList().Add("g");
  Print(getList().Count);          // expect: 1
  a[0].Free();
  a[1].Free();
  a[1] = "abc";
  Print(a[1][2]);                  // expect: b
}
