// A function's locals keep their values between calls; recursion starts from the caller's values and
// gives them back.
function p(n) {
  var x;
  Print("enter " + IntToStr(n) + " [" + VarToStr(x) + "]");
  if (n == 2) x = 5;
  if (n > 1) p(n - 1);
  x = x + n;
  Print("leave " + IntToStr(n) + " [" + VarToStr(x) + "]");
}
p(2);
// expect: enter 2 []
// expect: enter 1 [5]
// expect: leave 1 [6]
// expect: leave 2 [7]
p(1);
// expect: enter 1 [7]
// expect: leave 1 [8]
