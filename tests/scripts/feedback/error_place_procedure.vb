#language BasicScript
Sub Check(n)
  Print("check " & n)
  If n > 1 Then
    RaiseException("too big: " & n)
  End If
End Sub

Check(1): Check(2)
Print("not reached")
' The error is placed inside the procedure, not at the call on line 9.
' expect: check 1
' expect: check 2
' expect runtime error: too big: 2
' expect runtime error at: 5:5
