// Free on nil does nothing.
var sl = nil;
sl.Free();
sl = new TStringList;
sl.Free();
Print("done");                     // expect: done
