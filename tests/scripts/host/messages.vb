' The message panel from BasicScript: results of adding, changing, deleting and clearing lines.
Print(Msg_Add("one"))                      ' expect: one
                                           ' expect: 1
Msg_Add("two")                             ' expect: two
Print(Msg_Change(1, "second "))            ' expect: two
Print(Msg_Delete(0))                       ' expect: one
Print(Msg_Delete(0))                       ' expect: second
Print(Msg_Count)                           ' expect: 0
Msg_Add("three")                          ' expect: three
Msg_Clear
Print(Msg_Count)                           ' expect: 0
