// Text functions from PascalScript: a section of a string list, transliteration, URL coding and the stemmer.
var L, R: TStringList;
begin
  L := TStringList.Create;
  R := TStringList.Create;
  L.Add('[Main]'); L.Add('Width=10'); L.Add('[Other]');
  Msg_Add(IntToStr(TStrings_Раздел_Выделить('[main]', L, R)) + ' ' + R[0]);      // expect: 1 Width=10
  if TStrings_Topic_Param_Value_Set('Other', 'Height', L, '4') then Msg_Add(L[L.Count - 1]);  // expect: Height=4
  L.Free;
  R.Free;
  Msg_Add(String_CyrToLat('мальчик') + ' ' + Url_Encode('a b'));                  // expect: malchik a+b
  Msg_Add(Слово_СтеммерПортера('длинный') + ' ' + Word_PorterStemming('кот'));     // expect: длин кот
end.
