#language BasicScript
Dim a, b
Print("start")
  a = 0: b = 1 \ a
Print("not reached")
' expect: start
' expect runtime error: Division by zero
' expect runtime error at: 4:10
