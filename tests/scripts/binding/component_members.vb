' Owned components are members found by name when the chain runs.
Dim owner As TComponent
Dim part As TComponent
owner = TComponent.Create(nil)
part = TComponent.Create(owner)
part.Name = "Part1"
Print(owner.Part1.Name)                 ' expect: Part1
owner.Part1.Name = "Renamed"
Print(part.Name)                        ' expect: Renamed
Try
  Print(owner.Missing.Name)
Finally
  owner.Free()
End Try
' expect runtime error: Undeclared identifier: 'Missing'
