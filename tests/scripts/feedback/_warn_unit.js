#language JScript
function Twice(n) {
  doubled = n * 2;
  return doubled;
}
