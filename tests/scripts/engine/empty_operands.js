// An unassigned (Empty) Variant acts as 0 in arithmetic and as '' in concatenation.
var a = VarArrayCreate([0, 1], varVariant);
for (var i = 1; i <= 4; i++) a[0] = a[0] + i;
Print(a[0]);                       // expect: 10
a[1] += "ab";
Print(a[1]);                       // expect: ab
