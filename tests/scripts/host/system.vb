' System and variant functions from BasicScript: the input box answered, then cancelled by the end of input.
' stdin: Boris
Dim s, v
s = "old"
If InputQuery("Caption", "Name?", s) Then
  Print("got " & s)                  ' expect: got Boris
End If
If Not InputQuery("Caption", "Again?", s) Then
  Print("kept " & s)                 ' expect: kept Boris
End If
v = UnAssigned
Print(VariantOk(v))                  ' expect: False
Print(VariantOk(s))                  ' expect: True
