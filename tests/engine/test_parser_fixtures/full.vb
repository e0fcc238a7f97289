#language BasicScript
Imports "unit1.vb"
Dim a, b As Integer, c[3] As String = "x"
Dim d As Decimal
rem this is a comment
Sub Show(ByVal msg, ByRef n As Integer)
  ShowMessage(msg) ' call
  n = n + 1
End Sub
Function Twice(x)
  Return x * 2
End Function
a = 1 : b = 2
If a = 1 Then b = 3
If a > 1 Then
  b = 4
ElseIf a < 0 Then
  b = 5
Else
  b = 6
End If
For a = 1 To 10 Step 2
  b += a
Next
While a > 0
  a = a - 1
Wend
Do
  a = a + 1
Loop Until a >= 5
Do
  a = a + 1
Loop While a < 10
Select Case a
  Case 1, 2:
    b = 1
  Case Else:
    b = 2
End Select
Try
  Set o = New TStringList
Catch
  b = 0
End Try
With Form1
  Caption = "x"
End With
s = "a" & _
    "b" & <Title>
x = a \ 2 Mod 3 And Not b Or a Xor b
