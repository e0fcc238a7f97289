#language BasicScript
Dim total
total = 0
Msg_Ad("hello")
For i = 1 To 2
  total = total + i
Next
Print(total)
Msg_Ad("again")
' expect: 3
' expect warning: 4:1 'Msg_Ad' is not declared: taken as a new variable; a call through it does nothing
' expect warning: 5:5 'i' is not declared: taken as a new variable
