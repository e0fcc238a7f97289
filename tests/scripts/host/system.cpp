// System and variant functions from C++Script: the input box answered with an empty line.
// stdin:
string s = "old";
{
  if (InputQuery("Caption", "Name?", s)) Print("[" + s + "]");   // expect: []
  if (!VariantOk(UnAssigned)) Print("no value");                 // expect: no value
  Application_ProcessMessages;
  screen_cursor("crDefault");
}
