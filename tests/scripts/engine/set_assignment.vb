' Set assigns an object reference like a plain assignment.
Dim a, b
Set a = New TStringList
Set b = a
b.Add("shared")
Print(a.Count)                     ' expect: 1
Print(a[0])                        ' expect: shared
a.Free()
