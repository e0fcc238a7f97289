#language PascalScript
begin
  Print('one');
end.
Print('after the end');
{ Comments and blank lines after the end are no text. }
// expect: one
// expect warning: 5:1 reading stopped here: the text from here on is not part of the program and does not run
