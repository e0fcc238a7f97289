/*
 * C++Script source touching directives, globals, default and reference parameters, each loop form,
 * switch, both try forms, object creation and shift and logical operators.
 */
#language C++Script
#include "unit1.cpp", "unit2.cpp"
#define N 10
int a = 1, b[3][2];
string s = "a\"b\n";

void f(int a, int &b = 2)
{
  b = a * 2 % 3;
  return;
}

int g(int x) { return x + 1; }

{
  int i;
  for (i = 0; i < N; i++) { a += 2; }
  if (a == 1 && !(b[0][1] != 2)) a--; else { a -= 1; a *= 2; a /= 3; }
  while (a > 0) { a = a - 1; if (a <= 5) break; continue; }
  do a++; while (a < 3);
  switch (a) {
    case 1: s = "one";
    case 2, 3: { s = "two"; s = s + "three"; }
    default: s = "x";
  }
  try { f(1, a); } except { ShowMessage(ExceptionMessage); }
  try { ; } finally { delete obj; }
  obj = new TStringList;
  s = <Title> + 0x1F;
  x = a << 2 >> 1 || a ^ b;
  exit;
}
