// Combining assignments read the target before the value.
var g = 1;
function bump() { g = g + 100; return 1; }
g = g + bump();
Print(g);                          // expect: 2
g = 1;
g += bump();
Print(g);                          // expect: 2
var s = "a";
function bumpS() { s = s + "!"; return "b"; }
s += bumpS();
Print(s);                          // expect: ab
