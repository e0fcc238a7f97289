#language BasicScript
Dim n, px, py, it, count, cr, ci, zr, zi, t
n = 900
count = 0
For py = 0 To n - 1
  ci = py * 2.5 / n - 1.25
  For px = 0 To n - 1
    cr = px * 2.5 / n - 2.0
    zr = 0.0
    zi = 0.0
    it = 0
    While (it < 50) And (zr * zr + zi * zi <= 4.0)
      t = zr * zr - zi * zi + cr
      zi = 2.0 * zr * zi + ci
      zr = t
      it = it + 1
    Wend
    If it = 50 Then count = count + 1
  Next
Next
Msg_Add(IntToStr(count))
