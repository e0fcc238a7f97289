#language JScript
function tak(x, y, z) {
  if (y < x) return tak(tak(x - 1, y, z), tak(y - 1, z, x), tak(z - 1, x, y));
  return z;
}
Msg_Add(IntToStr(tak(28, 18, 9)));
