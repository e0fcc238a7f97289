// Free on nil does nothing, as the usual try/finally guard needs; a freed object still raises.
var
  sl: TStringList;
  v: Variant;
begin
  sl := nil;
  try
    sl := TStringList.Create;
    sl.Add('a');
    Print(sl.Count);               // expect: 1
  finally
    sl.Free;
  end;
  sl := nil;
  sl.Free;
  v := nil;
  v.Free;
  Print('done');                   // expect: done
  sl := TStringList.Create;
  sl.Free;
  sl.Free;
end.
// expect runtime error: Access violation: the object has been freed
