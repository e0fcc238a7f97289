// for loops counting an integer: the bound, the counter and the step may change inside the body.
var n = 3;
var log = "";
for (var i = 0; i < n; i++) {
  log = log + VarToStr(i);
  if (i == 1) n = 5;
}
Print(log);                       // expect: 01234
log = "";
for (i = 0; i <= 10; i += 4)
  log = log + VarToStr(i) + ",";
Print(log);                       // expect: 0,4,8,
log = "";
for (i = 0; i < 3; i++) {
  if (i == 1) i = 1.5;
  log = log + VarToStr(i) + ";";
}
Print(log);                       // expect: 0;1.5;2.5;
var count = 0;
for (i = 2147483646; i <= 2147483647; i++) {
  count++;
  if (count > 3) break;
}
Print(count);                     // expect: 2
Print(i);                         // expect: 2147483648
log = "";
for (i = 0; i < 10; i++) {
  if (i % 2 == 0) continue;
  if (i > 6) break;
  log = log + VarToStr(i);
}
Print(log);                       // expect: 135
// A constant bound and step: the counter after the loop, and a body that moves or retypes the counter.
for (i = 0; i < 10; i += 4) {}
Print(i);                         // expect: 12
for (i = 0; i <= 10; i += 5) {}
Print(i);                         // expect: 15
log = "";
for (i = 0; i < 10; i++) {
  log = log + VarToStr(i);
  if (i == 2) i = 20;
}
Print(log + " " + VarToStr(i));   // expect: 012 21
log = "";
for (i = 0; i < 4; i++) {
  log = log + VarToStr(i) + ";";
  if (i == 1) i = "2";
}
Print(log + " " + VarToStr(i));   // expect: 0;1;3; 4
log = "";
count = 0;
for (i = 0; i < 3; i++) {
  log = log + VarToStr(i) + ";";
  if (i == 1) i = Null;
  count++;
  if (count > 5) break;
}
Print(log);                       // expect: 0;1;;;;;
for (i = 2147483640; i < 2147483647; i += 3) {}
Print(i);                         // expect: 2147483649
for (i = 0; i < 5; i += 0) { i = i + 2; }
Print(i);                         // expect: 6
