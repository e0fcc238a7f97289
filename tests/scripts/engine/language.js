// JScript: optional declarations, implicit globals, functions with return, loops and switch.
function makeGlobal()
{
  implicitGlobal = 5;
  return 1;
}

function fact(n)
{
  if (n <= 1) return 1;
  return n * fact(n - 1);
}

var s = "a";
s += "b";
Print(s)                          // expect: ab
count = 0;
for (i = 0; i < 10; i++) {
  if (i == 2) continue;
  count = count + 1;
}
Print(count);                     // expect: 9
makeGlobal();
Print(implicitGlobal);            // expect: 5
Print(fact(10));                  // expect: 3628800
var x = 1;
do { x = x * 2; } while (x < 100);
Print(x);                         // expect: 128
switch (x) {
  case 1, 2: Print("small");
  case 128: Print("big");         // expect: big
}
var arr[3];
arr[0] = "first";
Print(arr[0]);                    // expect: first
v = 1;
Print(v + 1);                     // expect: 2
v = "1";
Print(v + 1);                     // expect: 2
try {
  var zero = 0;
  var q = 1 / zero;
} except {
  Print(ExceptionMessage);        // expect: Floating point division by zero
}
for (r = 0; r < 3; r++) {
  var fresh = 10;
  fresh = fresh + r;
}
Print(fresh);                     // expect: 12
