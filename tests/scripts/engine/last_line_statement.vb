' BasicScript: the file's last line is a statement, with no line break after it.
Dim x
x = 1 + 2
Print(x)                    ' expect: 3
x = x * 5                   ' expect: 15
Print(x)