' A procedure's locals keep their values between calls; recursion starts from the caller's values and
' gives them back.
Sub P(n)
  Dim x
  Print("enter " & n & " [" & VarToStr(x) & "]")
  If n = 2 Then x = 5
  If n > 1 Then P(n - 1)
  x = x + n
  Print("leave " & n & " [" & VarToStr(x) & "]")
End Sub

P(2)
' expect: enter 2 []
' expect: enter 1 [5]
' expect: leave 1 [6]
' expect: leave 2 [7]
P(1)
' expect: enter 1 [7]
' expect: leave 1 [8]
