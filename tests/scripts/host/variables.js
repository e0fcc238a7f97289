// Global variables from JScript: the value a completed run leaves is the next run's starting value.
// runs: 2
// vars: Fixture_Total=VAR|Extended|1.5
// vars: Fixture_Name=CONST|String|fixture
Fixture_Total = Fixture_Total * 2;
Print(FloatToStr(Fixture_Total) + " " + Fixture_Name);   // expect: 3 fixture
                                                         // expect: 6 fixture
