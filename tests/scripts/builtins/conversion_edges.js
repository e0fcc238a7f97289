// Conversions at their edges in JScript.
Print(VarToStr(EncodeTime(0, 0, 1, 0)));          // expect: 00:00:01
Print(StrToFloat(" 7.5"));                        // expect: 7.5
var x = 1e308;
x *= 10;
// expect runtime error: Floating point overflow
