#language PascalScript
// The folder tree without hidden folders, the time functions and the folder dialog: answered, then
// cancelled by the end of input.
var D: String; L: TStringList; i: Integer;
begin
  D := Program_Startup_Dir + 'T';
  Dir_Create(D + '/A/X');
  Dir_Create(D + '/B');
  Dir_Create(D + '/.git');
  L := TStringList.Create;
  Msg_Add(IntToStr(Каталоги_Дерево_Получить(D, L, true, true)));  // expect: 3
  for i := 0 to L.Count - 1 do Msg_Add(L[i]);                     // expect: A=1
                                                                  // expect: A/X=2
                                                                  // expect: B=1
  L.Free;
  Msg_Add('[' + Time_Plus_Minutes('23:50', 20) + ']');            // expect: []
  if String_IsTime('9ю05') then Msg_Add('time');                  // expect: time
  // stdin: /tmp
  Msg_Add(Dir_Select('', 'Pick', ''));                            // expect: /tmp/
  Msg_Add('[' + Dir_Select('', 'Pick', '') + ']');                // expect: []
end.
