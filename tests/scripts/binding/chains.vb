' Members reached through an array element or a Variant-valued call are bound when the chain runs.
Dim a[3]
Function GetList()
  Return a[1]
End Function
a[0] = New TStringList
a[1] = New TStringList
a[0].Add("x")
a[0].Add("y")
Print(a[0].Count)                  ' expect: 2
GetList().Add("g")
Print(GetList().Count)             ' expect: 1
a[0].Free()
a[1].Free()
a[2] = "abc"
Print(a[2][2])                     ' expect: b
