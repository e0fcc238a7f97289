// Free and delete on nil do nothing.
TStringList sl;
{
  sl = nil;
  sl.Free();
  delete sl;
  Print("done");                   // expect: done
}
