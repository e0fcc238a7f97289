#language PascalScript
// The files and folders functions on their edge cases, in a folder of the program folder that the script
// builds itself (string lists saved as files).
var D: String; L: TStringList;

procedure B(v: Boolean);
begin
  if v then Msg_Add('true') else Msg_Add('false');
end;

procedure N(v: Integer);
begin
  Msg_Add(IntToStr(v));
end;

procedure Make(name: String);
begin
  L.Text := 'x';
  L.SaveToFile(D + name);
end;

procedure Show;
var i: Integer;
begin
  for i := 0 to L.Count - 1 do Msg_Add(L[i]);
end;

begin
  D := Program_Startup_Dir + 'work/';
  L := TStringList.Create;
  B(Dir_Exist(''));                                   // expect: false
  B(Dir_Create(D + 'T/A/X'));                         // expect: true
  B(Dir_Create(D + 'T/A/X/'));                        // expect: true
  B(Каталог_Создать(D + 'T/B', false));               // expect: true
  B(Dir_Create(D + 'T/.hidden'));                     // expect: true
  B(Dir_Exist(D + 'T/A'));                            // expect: true
  B(Dir_Exist(D + 'T/A/'));                           // expect: true
  N(Dirs_Tree_Get(D + 'T', L, true));                 // expect: 3
  Show;                                               // expect: A
                                                      // expect: A/X
                                                      // expect: B
  N(Dirs_Tree_Get(D + 'T', L, true, true));           // expect: 3
  Show;                                               // expect: A=1
                                                      // expect: A/X=2
                                                      // expect: B=1
  Dir_Create(D + 'In');
  Make('In/a.txt');
  Make('In/B.TXT');
  Make('In/.hidden.txt');
  Make('In/c.doc');
  Dir_Create(D + 'In/folder.txt');
  N(Files_List_Get(D + 'In', L, D + 'Other/*.doc'));  // expect: 1
  Show;                                               // expect: c.doc
  N(Files_List_Get(D + 'In', L, '*.txt'));            // expect: 3
  L.Sort;
  Show;                                               // expect: .hidden.txt
                                                      // expect: a.txt
                                                      // expect: B.TXT
  N(Dirs_List_Get(D + 'T', L));                       // expect: 2
  N(Files_Copy(0, D + 'In/*.txt', D + 'Out/'));       // expect: 0
  Dir_Create(D + 'Out');
  N(Файлы_Копировать(0, D + 'In/*.txt', D + 'Out/')); // expect: 2
  B(File_Exist(D + 'Out/.hidden.txt'));               // expect: false
  B(FileExists(D + 'Out/B.TXT'));                     // expect: true
  B(File_Copy(D + 'In/a.txt', D + 'In/a.txt'));       // expect: false
  B(File_Copy(D + 'In/a.txt', D + 'In/A.TXT'));       // expect: true
  B(File_Copy(D + 'In/c.doc', D + 'In/A.TXT', false)); // expect: false
  N(Files_Delete(D + 'Out/*.*', 0));                  // expect: 2
  B(DeleteFile(D + 'In/A.TXT'));                      // expect: true
  B(File_Delete(D + 'In/A.TXT'));                     // expect: false
  B(File_Exist(D + 'In'));                            // expect: false
  L.Free;
end.
