// Global variables from C++Script: a run that leaves a variable unchanged keeps the file's value.
// runs: 2
// vars: Fixture_Seen=VAR|Boolean|false
// vars: Fixture_Kept=VAR|Integer|42
{
  if (Fixture_Seen) Print("seen " + IntToStr(Fixture_Kept)); else Print("first");   // expect: first
  Fixture_Seen = true;                                                              // expect: seen 42
}
