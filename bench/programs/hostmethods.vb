#language BasicScript
Dim sl, i, total
sl = New TStringList
total = 0
For i = 1 To 7000000
  sl.Add("item")
  If sl.Count = 1000 Then
    total = total + sl.Count
    sl.Clear
  End If
Next
Msg_Add(IntToStr(total + sl.Count))
sl.Free
