// The class library: string lists, lists, streams and XML documents created, filled, searched, saved,
// loaded and freed by a script; a freed object is a script error on use.
var
  sl, sl2: TStringList;
  list: TList;
  ms: TMemoryStream;
  fs: TFileStream;
  doc, doc2: TfsXMLDocument;
  item: TfsXMLItem;
  buf: String;
  i: Integer;
  v: Variant;
  base: String;
begin
  // Files of this run: a name of its own, so that runs side by side do not meet.
  Randomize;
  base := '/tmp/ormivex_fixture_' + IntToStr(Trunc(Random * 1000000000)) + '_';
  sl := TStringList.Create;
  sl.Add('b');
  sl.Add('a');
  sl.Add('C');
  Print(sl[0] + sl.Strings[1] + IntToStr(sl.Count));
  // expect: ba3
  sl.Sort;
  Print(sl.CommaText);
  // expect: a,b,C
  sl.Sorted := True;
  sl.Duplicates := dupIgnore;
  sl.Add('A');
  Print(IntToStr(sl.Count) + ' ' + IntToStr(sl.IndexOf('c')));
  // expect: 3 2
  if sl.Find('B', i) then
    Print('found at ' + IntToStr(i));
  // expect: found at 1
  sl.Sorted := False;
  sl.Values['key'] := 'value';
  sl.Add('name=Ann Lee');
  Print(sl.Values['NAME'] + '|' + sl.Names[4] + '|' + IntToStr(sl.IndexOfName('KEY')));
  // expect: Ann Lee|name|3
  sl.CommaText := '"x y",z,,"q""r"';
  Print(IntToStr(sl.Count) + ' [' + sl[0] + '] [' + sl[2] + '] [' + sl[3] + ']');
  // expect: 4 [x y] [] [q"r]
  sl.Text := 'one' + #13#10 + 'two' + #10 + 'three';
  sl.Insert(1, 'inserted');
  sl.Delete(0);
  sl.Move(0, 2);
  sl.Move(1, 0);
  Print(sl.CommaText);
  // expect: three,two,inserted
  sl.SaveToFile(base + 'list.txt');
  sl2 := TStringList.Create;
  sl2.LoadFromFile(base + 'list.txt');
  Print(IntToStr(sl2.Count) + ' ' + sl2[2]);
  // expect: 3 inserted
  sl2.AddObject('with object', sl);
  Print(IntToStr(sl2.IndexOfObject(sl)) + ' ' + sl2.Objects[3].ClassName);
  // expect: 3 TStringList

  list := TList.Create;
  list.Add(sl);
  list.Add(sl2);
  list.Insert(0, sl2);
  Print(IntToStr(list.Count) + ' ' + IntToStr(list.IndexOf(sl)) + ' ' + IntToStr(list.Remove(sl2)) + ' ' + IntToStr(list.Count));
  // expect: 3 1 0 2
  list.Delete(0);
  Print(TStringList(list[0]).Strings[0]);
  // expect: three
  list.Free;

  ms := TMemoryStream.Create;
  sl.SaveToStream(ms);
  Print(IntToStr(ms.Size) + ' ' + IntToStr(ms.Position));
  // expect: 22 22
  ms.Position := 0;
  sl2.LoadFromStream(ms);
  Print(sl2.CommaText);
  // expect: three,two,inserted
  ms.Clear;
  i := ms.Write('abcd', 4);
  ms.Seek(0, soFromBeginning);
  i := i + ms.Read(buf, 4);
  Print(IntToStr(i) + ' ' + buf + ' ' + IntToStr(ms.Seek(-2, soFromEnd)));
  // expect: 8 ab 2
  fs := TFileStream.Create(base + 'stream.bin', fmCreate);
  Print(fs.CopyFrom(ms, 0));
  // expect: 4
  fs.Free;
  ms.LoadFromFile(base + 'stream.bin');
  Print(ms.Size);
  // expect: 4
  ms.Free;

  doc := TfsXMLDocument.Create;
  doc.Root.Name := 'root';
  item := doc.Root.Add;
  item.Name := 'child';
  item.Prop['id'] := '7';
  doc.Root.FindItem('other').Text := 'x="1"';
  doc.SaveToFile(base + 'doc.xml');
  doc2 := TfsXMLDocument.Create;
  doc2.LoadFromFile(base + 'doc.xml');
  Print(doc2.Root.Name + ' ' + IntToStr(doc2.Root.Count) + ' ' + doc2.Root[0].Prop['id'] + ' ' + IntToStr(doc2.Root.Find('OTHER')) + ' ' + doc2.Root[1].Prop['x']);
  // expect: root 2 7 1 1
  Print(doc2.Root[0].Parent.Name + ' ' + doc2.Root[0].Root.Name);
  // expect: root root
  doc.Free;
  doc2.Free;

  try
    fs := TFileStream.Create('no/such/folder/file.bin', fmOpenRead);
  except
    Print(ExceptionClassName);
  end;
  // expect: EFOpenError
  try
    sl[10] := 'x';
  except
    Print(ExceptionMessage);
  end;
  // expect: List index (10) out of bounds
  sl2.Free;
  sl.Free;
  Print('freed');
  // expect: freed
  sl.Add('after free');
  // expect runtime error: Access violation: the object has been freed
end.
