#language JScript
var a, b;
Print("start");
  a = 0; b = 1 / a;
Print("not reached");
// expect: start
// expect runtime error: Floating point division by zero
// expect runtime error at: 4:10
