// Owned components are members found by name when the chain runs.
var owner = TComponent.Create(nil);
var part = TComponent.Create(owner);
part.Name = "Part1";
Print(owner.Part1.Name);                // expect: Part1
owner.Part1.Name = "Renamed";
Print(part.Name);                       // expect: Renamed
try {
  Print(owner.Missing.Name);
} finally {
  owner.Free();
}
// expect runtime error: Undeclared identifier: 'Missing'
