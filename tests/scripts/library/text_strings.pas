#language PascalScript
// String and number functions of the host library, called by their English and Russian names.
var
  L: TStringList;
  s: string;
begin
  Msg_Add(IfThen(true));                             // expect: 1
  Msg_Add(IfThen(false, 'yes', '  '));               // expect: false
  Msg_Add('[' + ЕслиТо(true, ' a ') + ']');          // expect: [a]
  Msg_Add(String_Chars_Replace('a-b_c', '-_', ' ')); // expect: a b c
  Msg_Add('[' + Строка_Символы_Заменить('a-b', '-', '') + ']'); // expect: []
  Msg_Add(String_Extend('7', 3, '0', 0));            // expect: 007
  Msg_Add('[' + String_Extend('abc', 5) + ']');      // expect: [abc  ]
  Msg_Add(String_Extend('abcdef', 3));               // expect: abc
  Msg_Add(STRING_EXTEND('ab', 5, 'xy', 0));          // expect: xyxya
  Msg_Add(IntToStr(String_Words_Count('  a  b ')));  // expect: 2
  Msg_Add(String_Word_Get('a;;b', 2, ';'));          // expect: b
  Msg_Add('[' + Строка_Слово_Получить('a b', 3) + ']'); // expect: []
  L := TStringList.Create;
  Msg_Add(IntToStr(String_ParseWords('b a b', L, ' ', false))); // expect: 2
  Msg_Add(L.CommaText);                              // expect: b,a
  Msg_Add(IntToStr(Строка_РазобратьПоСловам('b a b', L, ' '))); // expect: 3
  L.Free;
  Msg_Add(IfThen(String_IsInteger('12')) + IfThen(String_IsInteger('1.0')) + IfThen(String_IsInteger('1,0'))); // expect: 100
  Msg_Add(IfThen(String_IsNumber('1.5')) + IfThen(String_IsNumber('-2e3')) + IfThen(String_IsNumber('1,5'))
    + IfThen(String_IsNumber('')) + IfThen(Строка_ЭтоЧисло('   ')));  // expect: 11000
  Msg_Add(IntToStr(StrToIntDef(' 42 ')));            // expect: 42
  Msg_Add(IntToStr(StrToIntDef('$FF')));             // expect: 255
  Msg_Add(IntToStr(Строка_ВЦелоеЧисло('4x', 7)));    // expect: 7
  Msg_Add(FloatToStr(StrToFloatDef(' 2.5 ')));       // expect: 2.5
  Msg_Add(FloatToStr(StrToFloatDef('2,5', -1)));     // expect: -1
  Msg_Add(FloatToStr(RoundTo(2.345678)));            // expect: 2.35
  Msg_Add(FloatToStr(RoundTo(2.5, 0)));              // expect: 2
  Msg_Add(FloatToStr(ОкруглитьДо(3.5, 0)));          // expect: 4
  Msg_Add(FloatToStr(RoundTo(1234.5, -2)));          // expect: 1234
  Msg_Add(FloatToStr(RoundTo(1.5, 25)));             // expect: 1.5
  Msg_Add(IntToStr(ExtendedCompare(1.0, 1.0005)));   // expect: 0
  Msg_Add(IntToStr(ExtendedCompare(1.0, 1.01)));     // expect: -1
  Msg_Add(IntToStr(СравнитьВеществЧисла(1.0, 1.0005, 0))); // expect: -1
  Msg_Add(IfThen(String_SaveToClipboard(' clip ')));  // expect: 1
  Msg_Add('[' + String_LoadFromClipboard(true) + ']'); // expect: [ clip ]
  Msg_Add('[' + Строка_ЗагрузитьИзClipboard + ']');   // expect: []
  // The input box reads its answer from standard input; the second one meets the end of input (Cancel).
  // stdin: edited
  s := ' old ';
  Msg_Add(IfThen(String_InputValue(s, 'Caption', 'Prompt')) + '[' + s + ']'); // expect: 1[edited]
  Msg_Add(IfThen(Строка_ВвестиЗначение(s)) + '[' + s + ']');                   // expect: 0[edited]
end.
