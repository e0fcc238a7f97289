var
  o: TObject;
begin
  o := TObject.Create;
  Print(o[0]);
end.
// expect error: 5:11 Class TObject does not have a default property
