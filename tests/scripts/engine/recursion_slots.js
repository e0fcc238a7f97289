// Recursive activations of frames of one to six values (parameters, locals and the returned value)
// holding strings, floats, booleans, integers and null: each activation starts from its caller's locals,
// and the caller's values are back after it, also after a return from nested blocks, through a
// try/finally and when a deeper activation fails.
function one(s) {
  if (Length(s) < 2) one(s + "a");
  Print("one " + s + ".");
}

function two(f) {
  if (f < 2) Print(two(f + 0.5));
  return FloatToStr(f) + "<";
}

function three(b, n) {
  var r = IntToStr(n);
  if (n > 0) Print(three(!b, n - 1));
  if (b) return r + "T";
  return r + "F";
}

function four(s, n) {
  var t;
  t = VarToStr(t) + s;
  if (n > 0) Print(VarToStr(four(s + "x", n - 1)) + " " + t);
  return n * 10 + Length(t);
}

function five(a, b) {
  var x, k;
  if (VarToStr(x) == "") x = 0;
  x = x + 0.25;
  k = VarToStr(k) + "k";
  if (Length(k) < 3) Print(VarToStr(five(b, a)));
  return VarToStr(a) + "/" + VarToStr(b) + "/" + VarToStr(x) + "/" + VarToStr(k);
}

// Returns from a loop in a try/finally deep in the body; the finally part runs on the way out.
function six(n, s) {
  var i, j, u;
  u = s;
  try {
    i = 0;
    while (i < 10) {
      i = i + 1;
      if (i == n) {
        if (n > 1) return u + IntToStr(i) + "[" + six(n - 1, s + ".") + "]";
        return u + IntToStr(i);
      }
    }
  } finally {
    j = VarToStr(j) + "j";
    Print("finally " + VarToStr(j) + u);
  }
  return "not reached";
}

// A deeper activation's error leaves the caller's values; the returned values are of every kind.
function half(n) {
  var keep = n;
  if (n == 0) return 1 % n;
  try {
    return half(n - 1);
  } except {
    return keep / 2;
  }
}

function kinds(n) {
  if (n == 0) return null;
  if (n == 1) return true;
  if (n == 2) return 2.5;
  if (n == 3) return "s";
  if (n == 4) return 2147483647 + 1;
  return VarToStr(kinds(n - 1)) + "," + VarToStr(kinds(n - 5));
}

// Six arguments, the fifth failing in the deeper call: the arguments before it are given up, and the
// caller's values stay.
function wide(a, b, c, d, e, f) {
  if (a == 0) return b + f;
  try {
    return wide(a - 1, b + "b", c / 2, !d, 10 % (a - 1), f + "f");
  } except {
    return "caught " + IntToStr(a) + b + VarToStr(c) + f + VarToStr(e);
  }
}

Print(wide(2, "x", 1, true, 0, "y"));
Print(wide(0, "x", 1, true, 0, "y"));
one("");
Print(two(1));
Print(three(true, 2));
Print(VarToStr(four("s", 2)));
Print(VarToStr(five(1, "b")));
Print(VarToStr(five(2.5, true)));
Print(six(3, "s"));
Print(six(1, "t"));
Print(VarToStr(half(3)));
Print(kinds(8));
// expect: caught 1xb0.5yf0
// expect: xy
// expect: one aa.
// expect: one a.
// expect: one .
// expect: 2<
// expect: 1.5<
// expect: 1<
// expect: 0T
// expect: 1F
// expect: 2T
// expect: 6 ssx
// expect: 13 s
// expect: 21
// expect: 1/b/0.75/kkk
// expect: b/1/0.5/kk
// expect: 1/b/0.25/k
// expect: True/2.5/0.75/kkk
// expect: 2.5/True/0.5/kk
// expect: finally js..
// expect: finally js.
// expect: finally js
// expect: s3[s.2[s..1]]
// expect: finally jjt
// expect: t1
// expect: 0.5
// expect: 2147483648,,True,2.5,s

// An error in a returned value deep in the recursion ends the run with its place.
function deep(n) {
  if (n == 0) return 1 % n;
  return deep(n - 1) + 1;
}
Print(deep(2));
// expect runtime error: Division by zero
// expect runtime error at: 131:15
