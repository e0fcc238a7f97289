// An entry of the variables file that begins with "*" is switched off: the script has no such name.
// vars: Fixture_On=VAR|Integer|1
// vars: *Fixture_Off=VAR|Integer|5
begin
  Print(Fixture_On);
  Print(Fixture_Off);
end.
// expect error: 6:20 Undeclared identifier: 'Fixture_Off'
