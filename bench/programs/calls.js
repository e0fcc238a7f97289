#language JScript
var v = 7;
var n = 0;
for (var i = 1; i <= 18000000; i++)
  n = n + VarArray_Val_Get(v, i);
Msg_Add(IntToStr(n));
