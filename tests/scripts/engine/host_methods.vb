' Host methods and run-time faults in BasicScript.
Dim a, b
a = "x"
b = "y"
TestSwap(a, b)
Print(a)                           ' expect: y
Print(TestDefault(3))              ' expect: 307
Print(TestTwice)                   ' expect: 2
Try
  Print(StrToInt("seven"))
Catch
  Print(ExceptionClassName)        ' expect: EConvertError
End Try
Dim zero
zero = 0
Print(5 \ zero)
' expect runtime error: Division by zero
