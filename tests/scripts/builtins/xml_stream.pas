// Loading a document from a stream leaves the stream just behind the document, so documents can follow
// one another in one stream.
var
  ms: TMemoryStream;
  doc: TfsXMLDocument;
  sl: TStringList;
begin
  sl := TStringList.Create;
  sl.Add('<?xml version="1.0"?><a x="1"><b/></a>');
  sl.Add('<?xml version="1.0"?><second/>');
  ms := TMemoryStream.Create;
  sl.SaveToStream(ms);
  ms.Position := 0;
  doc := TfsXMLDocument.Create;
  doc.LoadFromStream(ms);
  Print(doc.Root.Name);            // expect: a
  Print(doc.Root[0].Name);         // expect: b
  Print(ms.Position);              // expect: 38
  doc.LoadFromStream(ms);
  Print(doc.Root.Name);            // expect: second
  doc.Free;
  ms.Free;
  sl.Free;
end.
