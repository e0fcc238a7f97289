// The root item belongs to its document: freeing or moving it is refused, freeing the document frees it.
var
  doc, other: TfsXMLDocument;
  root: TfsXMLItem;
begin
  doc := TfsXMLDocument.Create;
  root := doc.Root;
  root.Add.Name := 'child';
  try
    root.Free;
  except
    Print(ExceptionMessage);
  end;
  // expect: The root item of a document cannot be freed
  Print(root[0].Name);
  // expect: child
  other := TfsXMLDocument.Create;
  try
    root[0].AddItem(other.Root);
  except
    Print(ExceptionMessage);
  end;
  // expect: The root item of a document cannot be moved
  try
    root[0].AddItem(root);
  except
    Print(ExceptionMessage);
  end;
  // expect: An item cannot become its own child
  other.Free;
  doc.Free;
  Print(root.Count);
  // expect runtime error: Access violation: the object has been freed
end.
