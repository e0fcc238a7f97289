// FreeAndNil frees the object but leaves the variable referring to it: using it then is a run-time error.
var L: TStringList;
begin
  L := TStringList.Create;
  L.Add('a');
  FreeAndNil(L);
  Print('freed');            // expect: freed
  L.Add('b');
  Print('not reached');
end.
// expect runtime error: Access violation: the object has been freed
