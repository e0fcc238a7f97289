' BasicScript: Dim, single-line If, For with Step, Select Case, Do loops, Sub and Function, & concatenation.
Dim total As Integer
Dim d As Decimal
Dim i

Sub AddTo(ByRef target, amount)
  target = target + amount
End Sub

Function Twice(x)
  Return x * 2
End Function

For i = 10 To 1 Step -3
  Print(i)                  ' expect: 10
Next                        ' expect: 7
                            ' expect: 4
                            ' expect: 1
total = 0
AddTo(total, 5)
Print(total)                ' expect: 5
If total = 5 Then Print("five")   ' expect: five
If total > 5 Then
  Print("big")
ElseIf total = 5 Then
  Print("exact")            ' expect: exact
Else
  Print("small")
End If
d = 7 / 2
Print(d)                    ' expect: 3.5
Print(Twice(21))            ' expect: 42
a = "x"
b = 1
Print(a & b)                ' expect: x1
a = 1
b = 2
Print(a & b)                ' expect: 3
a = "x"
a = a & 2
a = a & "y"
Print(a)                    ' expect: x2y
i = 0
Do
  i = i + 1
Loop Until i >= 3
Print(i)                    ' expect: 3
Do
  i = i - 1
Loop While i > 0
Print(i)                    ' expect: 0
While i < 4
  i = i + 2
Wend
Print(i)                    ' expect: 4
Select Case i
  Case 1, 2: Print("low")
  Case 3, 4: Print("high")  ' expect: high
  Case Else: Print("else")
End Select
Try
  TestRaise("vb error")
Catch
  Print(ExceptionMessage)   ' expect: vb error
End Try
