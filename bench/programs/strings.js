#language JScript
var s = "";
for (var i = 1; i <= 200000; i++)
  s = s + IntToStr(i) + ";";
var total = 0;
for (var k = 1; k <= 20000; k++) {
  var piece = Copy(s, k * 50, 12);
  total = total + Pos(";", piece);
}
for (k = 1; k <= 100; k++)
  total = total + Pos(";" + IntToStr(190000 + k * 97) + ";", s) % 1000;
Msg_Add(IntToStr(Length(s)) + " " + IntToStr(total));
