' Recursive activations of frames of one to six values (parameters, locals and the returned value)
' holding strings, floats, booleans, integers and empty values: each activation starts from its caller's
' locals, and the caller's values are back after it, also after a return from nested blocks, through a
' try/finally and when a deeper activation fails.
Sub One(s)
  If Length(s) < 2 Then One(s & "a")
  Print("one " & s & ".")
End Sub

Function Two(f)
  If f < 2 Then Print(Two(f + 0.5))
  Return FloatToStr(f) & "<"
End Function

Function Three(b, n)
  Dim r
  r = IntToStr(n)
  If n > 0 Then Print(Three(Not b, n - 1))
  If b Then Return r & "T"
  Return r & "F"
End Function

Function Four(s, n)
  Dim t
  t = VarToStr(t) & s
  If n > 0 Then Print(VarToStr(Four(s & "x", n - 1)) & " " & t)
  Return n * 10 + Length(t)
End Function

Function Five(a, b)
  Dim x, k
  If VarToStr(x) = "" Then x = 0
  x = x + 0.25
  k = VarToStr(k) & "k"
  If Length(k) < 3 Then Print(VarToStr(Five(b, a)))
  Return VarToStr(a) & "/" & VarToStr(b) & "/" & VarToStr(x) & "/" & k
End Function

' Returns from a loop in a try/finally deep in the body; the finally part runs on the way out.
Function Six(n, s)
  Dim i, j, u
  u = s
  Try
    i = 0
    While i < 10
      i = i + 1
      If i = n Then
        If n > 1 Then Return u & IntToStr(i) & "[" & Six(n - 1, s & ".") & "]"
        Return u & IntToStr(i)
      End If
    Wend
  Finally
    j = VarToStr(j) & "j"
    Print("finally " & j & u)
  End Try
  Return "not reached"
End Function

' A deeper activation's error leaves the caller's values; the returned values are of every kind.
Function Half(n)
  Dim keep
  keep = n
  If n = 0 Then Return 1 Mod n
  Try
    Return Half(n - 1)
  Catch
    Return keep / 2
  End Try
End Function

Function Kinds(n)
  If n = 0 Then Return Null
  If n = 1 Then Return True
  If n = 2 Then Return 2.5
  If n = 3 Then Return "s"
  If n = 4 Then Return 2147483647 + 1
  Return VarToStr(Kinds(n - 1)) & "," & VarToStr(Kinds(n - 5))
End Function

One("")
Print(Two(1))
Print(Three(True, 2))
Print(VarToStr(Four("s", 2)))
Print(VarToStr(Five(1, "b")))
Print(VarToStr(Five(2.5, True)))
Print(Six(3, "s"))
Print(Six(1, "t"))
Print(VarToStr(Half(3)))
Print(Kinds(8))
' expect: one aa.
' expect: one a.
' expect: one .
' expect: 2<
' expect: 1.5<
' expect: 1<
' expect: 0T
' expect: 1F
' expect: 2T
' expect: 6 ssx
' expect: 13 s
' expect: 21
' expect: 1/b/0.75/kkk
' expect: b/1/0.5/kk
' expect: 1/b/0.25/k
' expect: True/2.5/0.75/kkk
' expect: 2.5/True/0.5/kk
' expect: finally js..
' expect: finally js.
' expect: finally js
' expect: s3[s.2[s..1]]
' expect: finally jjt
' expect: t1
' expect: 0.5
' expect: 2147483648,,True,2.5,s

' An error in a returned value deep in the recursion ends the run with its place.
Function Deep(n)
  If n = 0 Then Return 1 Mod n
  Return Deep(n - 1) + 1
End Function
Print(Deep(2))
' expect runtime error: Division by zero
' expect runtime error at: 118:17
