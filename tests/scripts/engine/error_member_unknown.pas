// A member a non-component class does not have stays a compile error.
var
  sl: TStringList;
begin
  sl := TStringList.Create;
  sl.Nothing;
end.
// expect error: 6:13 Undeclared identifier: 'Nothing'
