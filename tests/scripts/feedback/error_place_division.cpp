#language C++Script
int a, b;
{
  a = 0; b = 1 % a;
  Print("not reached");
}
// expect runtime error: Division by zero
// expect runtime error at: 4:10
