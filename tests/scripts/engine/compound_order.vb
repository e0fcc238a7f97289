' Combining assignments read the target before the value.
Dim g, s
Function Bump()
  g = g + 100
  Return 1
End Function
Function BumpS()
  s = s & "!"
  Return "b"
End Function
g = 1
g = g + Bump()
Print(g)                           ' expect: 2
s = "a"
s = s & BumpS()
Print(s)                           ' expect: ab
