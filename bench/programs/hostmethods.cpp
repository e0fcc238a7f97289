/*
 * Times host method calls: seven million list adds, cleared at each thousand, printing 7000000.
 */
#language C++Script
TStringList sl;
int i, total;
{
  sl = new TStringList;
  total = 0;
  for (i = 1; i <= 7000000; i++)
  {
    sl.Add("item");
    if (sl.Count == 1000)
    {
      total = total + sl.Count;
      sl.Clear();
    }
  }
  Msg_Add(IntToStr(total + sl.Count));
  delete sl;
}
