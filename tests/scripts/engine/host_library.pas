// The runner's program has the host function library: message lines count as printed lines.
begin
  Msg_Add('from the message panel');   // expect: from the message panel
  Print('from Print');                 // expect: from Print
  Сообщ_Добавить('по-русски');         // expect: по-русски
end.
