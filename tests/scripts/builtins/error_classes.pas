// A fault raises the same class and text whichever class finds it.
var
  sl: TStringList;
  doc: TfsXMLDocument;
  ms: TMemoryStream;
  fs: TFileStream;
begin
  sl := TStringList.Create;
  doc := TfsXMLDocument.Create;
  ms := TMemoryStream.Create;
  try sl.LoadFromFile('missing/none.txt'); except Print(ExceptionClassName + ' ' + ExceptionMessage); end;
  // expect: EFOpenError Unable to open file "missing/none.txt": No such file or directory
  try doc.LoadFromFile('missing/none.xml'); except Print(ExceptionClassName + ' ' + ExceptionMessage); end;
  // expect: EFOpenError Unable to open file "missing/none.xml": No such file or directory
  try ms.LoadFromFile('missing/none.bin'); except Print(ExceptionClassName + ' ' + ExceptionMessage); end;
  // expect: EFOpenError Unable to open file "missing/none.bin": No such file or directory
  try fs := TFileStream.Create('missing/none.dat', fmOpenRead); except Print(ExceptionClassName + ' ' + ExceptionMessage); end;
  // expect: EFOpenError Unable to open file "missing/none.dat": No such file or directory
  try sl.SaveToFile('missing/out.txt'); except Print(ExceptionClassName); end;
  // expect: EFCreateError
  try doc.SaveToFile('missing/out.xml'); except Print(ExceptionClassName); end;
  // expect: EFCreateError
  try Print(sl[5]); except Print(ExceptionClassName + ' ' + ExceptionMessage); end;
  // expect: EListError List index (5) out of bounds
  try Print(doc.Root[3].Name); except Print(ExceptionClassName + ' ' + ExceptionMessage); end;
  // expect: EListError List index (3) out of bounds
  // An empty name fails the same way, and nothing is printed on standard error.
  try sl.LoadFromFile(''); except Print(ExceptionClassName + ' ' + ExceptionMessage); end;
  // expect: EFOpenError Unable to open file "": No file name specified
  try doc.LoadFromFile(''); except Print(ExceptionClassName + ' ' + ExceptionMessage); end;
  // expect: EFOpenError Unable to open file "": No file name specified
  try ms.SaveToFile(''); except Print(ExceptionClassName + ' ' + ExceptionMessage); end;
  // expect: EFCreateError Unable to create file "": No file name specified
  try fs := TFileStream.Create('', fmOpenRead); except Print(ExceptionClassName + ' ' + ExceptionMessage); end;
  // expect: EFOpenError Unable to open file "": No file name specified
  ms.Free;
  doc.Free;
  sl.Free;
end.
