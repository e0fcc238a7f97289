// The same with untyped parameters: an error in a recursive call's arguments or in a deeper activation
// leaves the running activations' parameters and locals as they were.
function digits(n) {
  if (n == 2) return "x";
  return "10";
}

function path(n, s) {
  var t = s + IntToStr(n);
  if (n == 0) return t;
  try {
    return path(n - 1, IntToStr(StrToInt(digits(n))) + t);
  } except {
    return "caught at " + IntToStr(n) + " t=" + t + " s=" + s;
  }
}

Print(path(3, "a"));
// expect: caught at 2 t=10a32 s=10a3
Print(path(0, "z"));
// expect: z0
