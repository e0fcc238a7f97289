// The message panel: each function's result and what it does to the lines. Added lines are printed as
// they are added; changes show through the previous texts that Msg_Change and Msg_Delete return.
var n: Integer;
begin
  n := Msg_Add('one');                            // expect: one
  Print(n);                                       // expect: 1
  Print(Сообщ_Добавить('two', false));            // expect: two
                                                  // expect: 2
  Print(Msg_Add('hidden', true, false));          // expect: 2
  Print(Msg_Add_Debug('debug only'));             // expect: 2
  Print(Msg_Change(1, '  Two  '));                // expect: two
  Print('[' + Msg_Change(1, 'x') + ']');          // expect: [  Two]
  Print('[' + Msg_Change(2, 'none') + ']');       // expect: []
  Print('[' + Msg_Change(-1, 'none') + ']');      // expect: []
  Print('[' + Msg_Change(0, 'kept', true, false) + ']');  // expect: []
  Print(Msg_Change(0, 'changed'));                // expect: one
  Print(Msg_Delete(0));                           // expect: changed
  Print(Msg_Count);                               // expect: 1
  Print(Сообщ_Удалить(0));                        // expect: x
  Print('[' + Msg_Delete(0) + ']');               // expect: []
  Msg_Add('three');                               // expect: three
  Msg_Clear(false);
  Msg_Clear_Debug;
  Print(Msg_Count);                               // expect: 1
  Сообщ_Очистить;
  Print(Сообщ_Колво);                             // expect: 0
  Print(Msg_Add('four'));                         // expect: four
                                                  // expect: 1
end.
