' Appending with & and + to a variable: text pieces join in place, other values keep the operators' rules.
Dim a
a = "x"
a = a & 1 & 2.5 & "y"
Print(a)                    ' expect: x12.5y
a = 1
a = a & 2 & 3
Print(a)                    ' expect: 6
a = "n"
a = a + "m" + "o"
Print(a)                    ' expect: nmo
