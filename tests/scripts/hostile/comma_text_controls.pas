// Comma text with a null and other control characters between items: every character is read once.
var L: TStringList;
begin
  L := TStringList.Create;
  L.CommaText := 'a' + Chr(0) + 'b';
  Print(L.Count);                                  // expect: 2
  Print(L[0] + '|' + L[1]);                        // expect: a|b
  L.CommaText := Chr(0) + Chr(0) + ',' + Chr(0);
  Print(L.Count);                                  // expect: 2
  L.CommaText := '"x' + Chr(0) + 'y",' + Chr(1) + 'z' + Chr(0);
  Print(L.Count);                                  // expect: 2
  Print(Length(L[0]));                             // expect: 3
  Print(L[1]);                                     // expect: z
  L.Free;
end.
