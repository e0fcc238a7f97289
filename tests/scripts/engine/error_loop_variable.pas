var
  s: String;
begin
  for s := 1 to 2 do Print(s);
end.
// expect error: 4:8 For loop variable must be numeric variable
