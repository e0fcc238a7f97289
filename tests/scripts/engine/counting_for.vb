' For loops counting Integers: up and down, up to the ends of the Integer range, with a body that changes
' the counter or leaves it early.
Dim i, log
log = ""
For i = 1 To 10 Step 4
  log = log & i & ","
Next
Print(log)                      ' expect: 1,5,9,
log = ""
For i = 3 To 1 Step -1
  log = log & i
Next
Print(log)                      ' expect: 321
log = ""
For i = 2147483645 To 2147483647
  log = log & "+"
Next
For i = -2147483646 To -2147483647 - 1 Step -1
  log = log & "-"
Next
For i = 1 To 0
  log = log & "!"
Next
Print(log)                      ' expect: +++---
log = ""
For i = 1 To 4
  log = log & i
  i = i + 10
Next
Print(log)                      ' expect: 1234
log = ""
For i = 1 To 10
  If i > 3 Then break
  log = log & i
Next
Print(log)                      ' expect: 123
