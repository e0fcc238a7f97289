// Components: an owner frees what it owns; the published Name is a member.
var
  owner, part: TComponent;
begin
  owner := TComponent.Create(nil);
  part := TComponent.Create(owner);
  part.Name := 'Part1';
  Print(part.Name + ' ' + part.Owner.ClassName + ' ' + IntToStr(VarType(owner.Owner)));
  // expect: Part1 TComponent 3
  owner.Free;
  Print(part.Name);
  // expect runtime error: Access violation: the object has been freed
end.
