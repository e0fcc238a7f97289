#language BasicScript
' The folder tree and listings from BasicScript, in a folder the script builds.
Dim D, L, i
D = Program_Startup_Dir & "work/"
L = New TStringList
Dir_Create(D & "T/A/X")
Dir_Create(D & "T/B")
Msg_Add(IntToStr(Dirs_Tree_Get(D & "T", L, True, True)))   ' expect: 3
For i = 0 To L.Count - 1
  Msg_Add(L.Strings(i))                                     ' expect: A=1
Next                                                        ' expect: A/X=2
                                                            ' expect: B=1
L.Text = "x"
L.SaveToFile(D & "T/A/f.txt")
Msg_Add(IntToStr(Files_List_Get(D & "T/A", L)))            ' expect: 1
Msg_Add(L.Strings(0))                                       ' expect: f.txt
Msg_Add(IntToStr(Dirs_List_Get(D & "T", L, False)))        ' expect: 2
Msg_Add(L.Strings(0) & "," & L.Strings(1))                  ' expect: A,B
L.Free
