// C++Script: a string list through its default property, constructors by class name, built-ins.
TStringList sl = new TStringList;
{
  sl.Add("pear");
  sl.Add("apple");
  sl.Sorted = true;
  Print(sl[0] + "," + sl[1]);                     // expect: apple,pear
  Print(sl.IndexOf("PEAR"));                      // expect: 1
  Print(Format("%s has %d items", ["sl", sl.Count]));  // expect: sl has 2 items
  delete sl;
  Print(Copy("freed", 1, 4));                     // expect: free
  sl.Add("x");                                    // expect runtime error: Access violation: the object has been freed
}
