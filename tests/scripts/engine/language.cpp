// C++Script: declarations, compound assignments, increments, loops, switch, functions with references.
#define N 10
int a = 1, b[3][2];
int total;

void addTo(int &target, int amount = 2)
{
  target += amount;
}

int square(int x)
{
  return x * x;
  Print("not reached");
}

{
  Print(N);                      // expect: 10
  a++;
  a += 2;
  Print(a);                      // expect: 4
  a--;
  Print(a);                      // expect: 3
  addTo(a);
  Print(a);                      // expect: 5
  addTo(a, 10);
  Print(a);                      // expect: 15
  Print(square(7));              // expect: 49
  b[2][1] = 8;
  Print(b[2][1]);                // expect: 8
  for (int i = 0; i < 5; i++)
  {
    if (i == 1) continue;
    if (i == 4) break;
    total += i;
  }
  Print(total);                  // expect: 5
  int k = 0;
  do { k++; } while (k < 3);
  Print(k);                      // expect: 3
  while (k > 0) k--;
  Print(k);                      // expect: 0
  switch (a)
  {
    case 1: Print("one");
    case 15: Print("fifteen");   // expect: fifteen
    default: Print("default");
  }
  Print(7 % 3);                  // expect: 1
  Print((1 < 2) && (3 < 4));     // expect: True
  Print(!(1 == 1));              // expect: False
  try
  {
    TestRaise("boom");
  }
  except
  {
    Print(ExceptionMessage);     // expect: boom
  }
}
