' Global variables from BasicScript: a text and a number a completed run leaves are the next run's values.
' runs: 2
' vars: Fixture_Log=VAR|String|
' vars: Fixture_Rate=VAR|Real|0.5
Fixture_Log = Fixture_Log & "x"
Fixture_Rate = Fixture_Rate + 0.25
Print(Fixture_Log & " " & FloatToStr(Fixture_Rate))   ' expect: x 0.75
                                                      ' expect: xx 1
