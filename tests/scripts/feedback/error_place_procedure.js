#language JScript
function Check(n) {
  Print("check " + IntToStr(n));
  if (n > 1)
    RaiseException("too big: " + IntToStr(n));
}

var unused = 0;
Check(1); Check(2);
Print("not reached");
// The error is placed inside the function, not at the call on line 9.
// expect: check 1
// expect: check 2
// expect runtime error: too big: 2
// expect runtime error at: 5:5
