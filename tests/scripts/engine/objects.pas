// Objects: constructors, properties, default and indexed properties, with, is, release and freed objects.
var
  sl: TStringList;
  o: TObject;
  s: String;
begin
  sl := TStringList.Create;
  sl.Add('alpha');
  sl.Add('beta');
  Print(sl.Count);                 // expect: 2
  Print(sl[1]);                    // expect: beta
  sl[0] := 'gamma';
  Print(sl.Strings[0]);            // expect: gamma
  with sl do
  begin
    Add('delta');
    Print(Count);                  // expect: 3
  end;
  o := sl;
  Print(o is TStringList);         // expect: True
  Print(o is TStrings);            // expect: True
  s := sl[2];
  s[1] := 'D';
  Print(s);                        // expect: Delta
  sl.Free;
  try
    Print(sl.Count);
  except
    Print(ExceptionClassName);     // expect: EAccessViolation
  end;
  sl := nil;
  sl.Add('x');
end.
// expect runtime error: Access violation: the object is nil
