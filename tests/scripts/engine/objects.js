// JScript: objects through Variant variables are bound when the statement first runs.
var list = new TStringList;
list.Add("one");
list.Add("two");
Print(list.Count);                 // expect: 2
Print(list[0]);                    // expect: one
with (list) {
  Add("three");
  Print(Count);                    // expect: 3
}
delete list;
try {
  list.Add("again");
} except {
  Print(ExceptionClassName);       // expect: EAccessViolation
}
