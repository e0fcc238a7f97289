Print("a" & 1)
' expect error: 1:12 Incompatible types
