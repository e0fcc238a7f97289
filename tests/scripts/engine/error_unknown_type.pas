var
  x: TNoSuchClass;
begin
end.
// expect error: 2:18 Unknown type: 'TNoSuchClass'
