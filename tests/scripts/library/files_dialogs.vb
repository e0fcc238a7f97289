#language BasicScript
' The folder tree without hidden folders, the time functions and the folder dialog: answered, then
' cancelled by the end of input.
Dim D, L, i
D = Program_Startup_Dir & "T"
Dir_Create(D & "/A/X")
Dir_Create(D & "/B")
Dir_Create(D & "/.git")
L = New TStringList
Msg_Add(IntToStr(DIRS_TREE_GET(D, L, true, true)))      ' expect: 3
For i = 0 To L.Count - 1
  Msg_Add(L.Strings(i))                                 ' expect: A=1
Next                                                    ' expect: A/X=2
                                                        ' expect: B=1
L.Free
Msg_Add("[" & Time_Plus_Minutes("23:50", 20) & "]")     ' expect: []
If String_IsTime("9ю05") Then
  Msg_Add("time")                                       ' expect: time
End If
' stdin: /tmp
Msg_Add(Dir_Select("", "Pick", ""))                     ' expect: /tmp/
Msg_Add("[" & Dir_Select("", "Pick", "") & "]")         ' expect: []
