#language BasicScript
Function Fib(n)
  If n < 2 Then Return n
  Return Fib(n - 1) + Fib(n - 2)
End Function

Msg_Add(IntToStr(Fib(35)))
