// Combining assignments read the target before the value.
int g = 1;
int bump() { g = g + 100; return 1; }
{
  g = g + bump();
  Print(g);                        // expect: 2
  g = 1;
  g += bump();
  Print(g);                        // expect: 2
  g = 3;
  g *= bump();
  Print(g);                        // expect: 3
}
