#language JScript
var n = 900, count = 0;
for (var py = 0; py < n; py++) {
  var ci = py * 2.5 / n - 1.25;
  for (var px = 0; px < n; px++) {
    var cr = px * 2.5 / n - 2.0;
    var zr = 0.0, zi = 0.0, it = 0, t;
    while ((it < 50) && (zr * zr + zi * zi <= 4.0)) {
      t = zr * zr - zi * zi + cr;
      zi = 2.0 * zr * zi + ci;
      zr = t;
      it = it + 1;
    }
    if (it == 50) count++;
  }
}
Msg_Add(IntToStr(count));
