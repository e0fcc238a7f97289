#language JScript
var a[230, 230], b[230, 230], c[230, 230];
for (var i = 0; i < 230; i++)
  for (var j = 0; j < 230; j++) {
    a[i, j] = ((i * j) % 7) + 0.5;
    b[i, j] = ((i + j) % 5) - 1.25;
  }
for (i = 0; i < 230; i++)
  for (j = 0; j < 230; j++) {
    var acc = 0.0;
    for (var k = 0; k < 230; k++)
      acc = acc + a[i, k] * b[k, j];
    c[i, j] = acc;
  }
var sum = 0.0;
for (i = 0; i < 230; i++)
  for (j = 0; j < 230; j++)
    sum = sum + c[i, j];
Msg_Add(IntToStr(Round(sum * 8)));
