// The message panel from C++Script: results of adding, changing, deleting and clearing lines.
{
  Print(Msg_Add("one"));                   // expect: one
                                           // expect: 1
  Msg_Add("two");                          // expect: two
  Print(Msg_Change(0, "first "));          // expect: one
  Print(Msg_Delete(1));                    // expect: two
  Print(Msg_Delete(0));                    // expect: first
  Print(Msg_Count());                      // expect: 0
  msg_add("three");                        // expect: three
  Msg_Clear();
  Print(MSG_COUNT);                        // expect: 0
}
