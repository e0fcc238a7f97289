// C++Script: new and delete, default property, a freed object used again.
TStringList list;
{
  list = new TStringList;
  list.Add("x");
  list.Add("y");
  Print(list[1]);                  // expect: y
  Print(list.Count);               // expect: 2
  delete list;
  list.Add("z");
}
// expect runtime error: Access violation: the object has been freed
