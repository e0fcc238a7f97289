// for loops over a typed int counter with a constant bound: leaving the Integer range, break and continue.
int i, count;
string log;
{
  count = 0;
  for (i = 2147483645; i <= 2147483647; i += 1) {
    count++;
    if (count > 4) break;
  }
  Print(VarToStr(count) + " " + VarToStr(i));  // expect: 5 -2147483647
  log = "";
  for (i = 0; i < 9; i += 2) {
    if (i == 4) continue;
    log = log + IntToStr(i);
  }
  Print(log + " " + IntToStr(i));  // expect: 0268 10
  log = "";
  for (i = 0; i < 9; i++) {
    if (i == 3) i = 7;
    log = log + IntToStr(i);
  }
  Print(log + " " + IntToStr(i));  // expect: 01278 9
}
