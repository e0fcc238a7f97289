// Host methods and run-time faults in JScript.
var a = 1, b = 2;
TestSwap(a, b);
Print(a);                          // expect: 2
Print(TestDefault(2));             // expect: 207
Print(TestTwice());                // expect: 2
function f(n) { return f(n + 1); }
try { f(0); } except { Print(ExceptionMessage); }   // expect: Stack overflow
try { var v = "abc"; v = v - 1; } except { Print(ExceptionMessage); }   // expect: Invalid variant type cast
TestRaise("unhandled");
// expect runtime error: unhandled
