' An unassigned (Empty) Variant acts as 0 in arithmetic and as '' in concatenation.
Dim a[2], i
For i = 1 To 4
  a[0] = a[0] + i
Next
Print(a[0])                        ' expect: 10
a[1] = a[1] + "x"
Print(a[1])                        ' expect: x
