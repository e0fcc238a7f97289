#language JScript
var list = TStringList.Create();
function Add(s) { list.Add(s); }
Add("a");
Add(UpperCase("b"));
Print(list.Count);
list.Free();
// Declared names, parameters, host functions and members give no warning.
// expect: 2
// expect warning: none
