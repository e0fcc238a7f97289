/*
 * Times floating-point arithmetic by counting the points of a 900 by 900 grid whose orbit stays
 * within radius 2 for 50 iterations.
 */
#language C++Script
int n, px, py, it, count;
double cr, ci, zr, zi, t;
{
  n = 900;
  count = 0;
  for (py = 0; py < n; py++)
  {
    ci = py * 2.5 / n - 1.25;
    for (px = 0; px < n; px++)
    {
      cr = px * 2.5 / n - 2.0;
      zr = 0.0;
      zi = 0.0;
      it = 0;
      while ((it < 50) && (zr * zr + zi * zi <= 4.0))
      {
        t = zr * zr - zi * zi + cr;
        zi = 2.0 * zr * zi + ci;
        zr = t;
        it = it + 1;
      }
      if (it == 50) count++;
    }
  }
  Msg_Add(IntToStr(count));
}
