// Recursive activations of frames of one to six values (parameters, locals and the returned value)
// holding strings, floats, booleans and integers: each activation starts from its caller's locals, and
// the caller's values are back after it, also after a return from nested blocks, through a try/finally,
// when a deeper activation fails and when the returned value is converted to the function's type.
void one(string s)
{
  if (Length(s) < 2) one(s + "a");
  Print("one " + s + ".");
}

string two(double f)
{
  if (f < 2) Print(two(f + 0.5));
  return FloatToStr(f) + "<";
}

string three(bool b, int n)
{
  string r = IntToStr(n);
  if (n > 0) Print(three(!b, n - 1));
  if (b) return r + "T";
  return r + "F";
}

int four(string s, int n)
{
  string t;
  t = t + s;
  if (n > 0) Print(IntToStr(four(s + "x", n - 1)) + " " + t);
  return n * 10 + Length(t);
}

string five(variant a, variant b)
{
  double x;
  int k;
  x = x + 0.25;
  k = k + 1;
  if (k < 3) Print(five(b, a));
  return VarToStr(a) + "/" + VarToStr(b) + "/" + FloatToStr(x) + "/" + IntToStr(k);
}

// Returns from a loop in a try/finally deep in the body; the finally part runs on the way out.
string six(int n, string s)
{
  int i, j;
  string u;
  u = s;
  try
  {
    i = 0;
    while (i < 10)
    {
      i++;
      if (i == n)
      {
        if (n > 1) return u + IntToStr(i) + "[" + six(n - 1, s + ".") + "]";
        return u + IntToStr(i);
      }
    }
  }
  finally
  {
    j++;
    Print("finally " + IntToStr(j) + u);
  }
  return "not reached";
}

// A deeper activation's error leaves the caller's values.
double half(int n)
{
  int keep = n;
  if (n == 0) return 1 / n;
  try
  {
    return half(n - 1);
  }
  except
  {
    return keep / 2;
  }
}

// Integer values returned from a float function.
double whole(int n)
{
  if (n > 1) return whole(n - 2) + n;
  return n;
}

{
  one("");
  Print(two(1));
  Print(three(true, 2));
  Print(IntToStr(four("s", 2)));
  Print(five(1, "b"));
  Print(five(2.5, true));
  Print(six(3, "s"));
  Print(six(1, "t"));
  Print(FloatToStr(half(3)));
  Print(FloatToStr(whole(7)));
}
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
// expect: 1/b/0.75/3
// expect: b/1/0.5/2
// expect: 1/b/0.25/1
// expect: True/2.5/0.75/3
// expect: 2.5/True/0.5/2
// expect: finally 1s..
// expect: finally 1s.
// expect: finally 1s
// expect: s3[s.2[s..1]]
// expect: finally 2t
// expect: t1
// expect: 0.5
// expect: 16
