// Global variables of the variables file keep the values a completed run leaves; constants stay as written.
// runs: 3
// vars: Fixture_Count=VAR|Integer|0
// vars: Fixture_Text=VAR|String|a
// vars: Fixture_Limit=CONST|Integer|10
// vars: *Fixture_Off=VAR|Integer|5
// vars: Fixture_Flag=VAR|Boolean|false
begin
  Fixture_Count := Fixture_Count + 1;
  Fixture_Text := Fixture_Text + 'b';
  Fixture_Flag := not Fixture_Flag;
  Print(IntToStr(Fixture_Count) + ' ' + Fixture_Text + ' ' + IntToStr(Fixture_Limit));
  if Fixture_Flag then Print('on') else Print('off');
end.
// expect: 1 ab 10
// expect: on
// expect: 2 abb 10
// expect: off
// expect: 3 abbb 10
// expect: on
