// A large Format width is kept in full; one beyond any sane size is an error, never cut short.
begin
  Print(Length(Format('%2000000d', [1])));         // expect: 2000000
  Print(Format('%5d|%-4d|', [1, 2]));              // expect:     1|2   |
  Print(Format('%99999999999d', [1]));
end.
// expect runtime error: Invalid argument index in format "%99999999999d"
