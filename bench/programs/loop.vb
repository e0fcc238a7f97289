#language BasicScript
Dim i, s
s = 0
For i = 1 To 24000000
  If (i Mod 3 = 0) Or (i Mod 5 = 0) Then
    s = (s + i Mod 1000) Mod 1000007
  Else
    s = s + 1
  End If
Next
Msg_Add(IntToStr(s))
