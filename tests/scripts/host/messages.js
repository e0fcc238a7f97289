// The message panel from JScript: results of adding, changing, deleting and clearing lines.
Print(Msg_Add("one"));                     // expect: one
                                           // expect: 1
Msg_Add("two", true, false);
Print(Msg_Change(0, "first "));            // expect: one
Print("[" + Msg_Delete(1) + "]");          // expect: []
Print(Msg_Delete(0));                      // expect: first
Print(Msg_Count());                        // expect: 0
Msg_Add("three");                          // expect: three
Msg_Clear();
Print(Msg_Count());                        // expect: 0
