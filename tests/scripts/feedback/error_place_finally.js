#language JScript
var i = 0;
try {
  RaiseException("first");
} finally {
  Print("finally");
  i = 1 % i;
}
// An error raised by the finally part replaces the first one, with its own place.
// expect: finally
// expect runtime error: Division by zero
// expect runtime error at: 7:3
