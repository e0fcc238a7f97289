#language JScript
var composite[2000001];
var count = 0;
for (var k = 0; k <= 2000000; k++) composite[k] = false;
for (var i = 2; i <= 2000000; i++) {
  if (!composite[i]) {
    count++;
    for (var j = i + i; j <= 2000000; j += i)
      composite[j] = true;
  }
}
Msg_Add(IntToStr(count));
