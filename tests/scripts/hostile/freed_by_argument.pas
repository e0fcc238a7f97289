// An argument or index that frees the object its member is called on: the call raises "the object has
// been freed" instead of running on a freed object. Each shape of call goes through its own path.
var
  sl: TStringList;
  a: array[0..0] of Variant;

function Gone: String;
begin
  sl.Free;
  Result := 'x';
end;

function GoneIndex: Integer;
begin
  sl.Free;
  Result := 0;
end;

procedure Check(step: String);
begin
  Print(step + ': ' + ExceptionMessage);
end;

begin
  sl := TStringList.Create;
  try sl.Add(Gone); except Check('method'); end;
  sl := TStringList.Create;
  sl.Add('a');
  try Print(sl.Strings[GoneIndex]); except Check('indexed read'); end;
  sl := TStringList.Create;
  sl.Add('a');
  try sl.Strings[GoneIndex] := 'b'; except Check('indexed write'); end;
  sl := TStringList.Create;
  a[0] := sl;
  try a[0].Add(Gone); except Check('late member'); end;
  sl := TStringList.Create;
  sl.Add('a');
  a[0] := sl;
  try Print(a[0][GoneIndex]); except Check('late default property'); end;
end.
// expect: method: Access violation: the object has been freed
// expect: indexed read: Access violation: the object has been freed
// expect: indexed write: Access violation: the object has been freed
// expect: late member: Access violation: the object has been freed
// expect: late default property: Access violation: the object has been freed
