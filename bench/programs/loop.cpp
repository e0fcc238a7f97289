/*
 * Times a plain integer loop of 24 million steps with branches and modulo.
 */
#language C++Script
int i, s;
{
  s = 0;
  for (i = 1; i <= 24000000; i++)
  {
    if ((i % 3 == 0) || (i % 5 == 0))
      s = (s + i % 1000) % 1000007;
    else
      s = s + 1;
  }
  Msg_Add(IntToStr(s));
}
