// A text where a host function takes a string list does not compile.
var L = new TStringList;
TStrings_Topic_Extract("a", "b", L);
// expect error: 3:23 Incompatible types: 'TStrings', 'String'
