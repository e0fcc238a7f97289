#language BasicScript
Function Tak(x, y, z)
  If y < x Then Return Tak(Tak(x - 1, y, z), Tak(y - 1, z, x), Tak(z - 1, x, y))
  Return z
End Function

Msg_Add(IntToStr(Tak(28, 18, 9)))
