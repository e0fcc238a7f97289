#language JScript
function fib(n) {
  if (n < 2) return n;
  return fib(n - 1) + fib(n - 2);
}
Msg_Add(IntToStr(fib(35)));
