// The root item belongs to its document: freeing it is refused, freeing the document frees it.
var
  doc: TfsXMLDocument;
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
  doc.Free;
  Print(root.Count);
  // expect runtime error: Access violation: the object has been freed
end.
