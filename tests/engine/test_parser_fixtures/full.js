#language JScript
import "unit1.js"
var a = 1, b[3], c;
function add(x, &y) {
  y = x + 1
  return y * 2;
}
a = add(1, c);
if (a == 3 && !(c != 2)) { a++; } else a--
for (i = 0; i < 10; i++) { a += i; if (a > 100) break }
while (a > 0) a -= 3;
do { a = a + 1; } while (a < 5);
switch (a) {
  case 1: a = 2;
  case 2: a = 3;
  default: a = 4;
}
try { x = new TStringList; } finally { delete x; }
try a = 1; except a = 2;
with (Form1) Caption = "x\ty";
s = <Title> + "a" + 0x10;
