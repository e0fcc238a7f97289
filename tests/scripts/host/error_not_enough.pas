// A host function called without its required parameters does not compile.
begin
  Msg_Change(1);
end.
// expect error: 3:13 Not enough actual parameters
