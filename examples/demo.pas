#language PascalScript

//FileName: demo.pas
//What: a first look at Ormivex: messages, a value kept between runs and a string list.
//      Demo_RunCount lives in qxFS_LVGrp.txt, the group variables file of this folder;
//      it grows by one after every run that completes.

var
  Fruits: TStringList;
  i: Integer;
BEGIN
  Msg_Add('Hello from PascalScript!');

  Demo_RunCount := Demo_RunCount + 1;
  Msg_Add('This demo has completed ' + IntToStr(Demo_RunCount - 1) + ' run(s) before this one.');

  Fruits := TStringList.Create;
  try
    Fruits.Add('pear');
    Fruits.Add('apple');
    Fruits.Add('plum');
    Fruits.Sort;
    for i := 0 to Fruits.Count - 1 do
      Сообщ_Добавить(IntToStr(i + 1) + '. ' + Fruits.Strings[i]);
  finally
    Fruits.Free;
  end;

  Msg_Add_Debug('Shown only when run from the editor or with --debug.');
  Msg_Add('Messages so far: ' + IntToStr(Msg_Count));

  Script_Result := True;
  Script_Error_Code := 0;
  Script_Error_Msg := '';
  Script_Action_Result := 'run ' + IntToStr(Demo_RunCount);
END.
