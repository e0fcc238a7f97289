// Owned components are members found by name when the chain runs, also through a variable whose
// declared class does not know them; a name that is neither fails at run time.
var
  owner, part: TComponent;

procedure Rename(c: TComponent);
begin
  c.Part1.Name := 'Renamed';
end;

begin
  owner := TComponent.Create(nil);
  part := TComponent.Create(owner);
  part.Name := 'Part1';
  Print(owner.Part1.Name);              // expect: Part1
  Print(owner.Part1.Owner.ClassName);   // expect: TComponent
  Rename(owner);
  Print(part.Name);                     // expect: Renamed
  Print(owner.Renamed.Name);            // expect: Renamed
  try
    owner.Part1.Name := 'x';
  finally
    owner.Free;
  end;
end.
// expect runtime error: Undeclared identifier: 'Part1'
// expect runtime error at: 21:5
