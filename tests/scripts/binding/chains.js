// Members reached through an array element or a Variant-valued call are bound when the chain runs.
var a = VarArrayCreate([0, 1], varVariant);
function getList() { return a[1]; }
a[0] = new TStringList;
a[1] = new TStringList;
a[0].Add("x");
a[0].Add("y");
Print(a[0].Count);                 // expect: 2
Print(a[0][1]);                    // expect: y
getList().Add("g");
Print(getList().Count);            // expect: 1
var t = VarArrayCreate([0, 0], varVariant);
t[0] = "abc";
Print(t[0][2]);                    // expect: b
a[1].Free();
try {
  a[0].Nothing();
} finally {
  a[0].Free();
}
// expect runtime error: Undeclared identifier: 'Nothing'
