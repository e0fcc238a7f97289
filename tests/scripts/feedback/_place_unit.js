#language JScript
function Fail(s) {
  Print("in unit");
  RaiseException(s);
}
