// System and variant functions: the input box answered from standard input, then cancelled by the end of
// input (the variable keeps its value); variants with and without a value.
// stdin: Anna
var s: String; v: Variant;
begin
  s := 'old';
  if InputQuery('Caption', 'Name?', s) then Print('got ' + s);      // expect: got Anna
  s := 'keep';
  if not InputQuery('Caption', 'Again?', s) then Print('kept ' + s); // expect: kept keep
  v := UnAssigned;
  if VariantOk(v) then Print('value') else Print('no value');        // expect: no value
  if VariantOk(0) then Print('value') else Print('no value');        // expect: value
  if VariantOk('') then Print('value') else Print('no value');       // expect: value
  Print(VarArray_Val_Get(v, 1));                                      // expect: 0
  Application_ProcessMessages;
  Screen_Cursor('crHourGlass');
  Экран_Курсор;
  if Application_Memory_Usage > 0 then Print('memory');              // expect: memory
end.
