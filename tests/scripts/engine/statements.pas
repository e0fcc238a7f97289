// Loops, case, break/continue/exit, try, with the request flags.
var
  i, n: Integer;
  e: Extended;
  s: String;
begin
  for i := 5 to 1 do
    Print('never');
  i := 42;
  for i := 5 to 1 do Print(i);
  Print(i);                          // expect: 42
  for i := 1 to 3 do n := i;
  Print(i);                          // expect: 3
  for e := 1 to 2 do Print(e);       // expect: 1
                                     // expect: 2
  n := 0;
  for i := 3 downto 1 do n := n * 10 + i;
  Print(n);                          // expect: 321
  n := 0;
  for i := 1 to 10 do
  begin
    if i mod 2 = 0 then continue;
    if i > 7 then break;
    n := n + i;
  end;
  Print(n);                          // expect: 16
  i := 0;
  repeat
    i := i + 1;
    if i = 2 then continue;
  until i >= 3;
  Print(i);                          // expect: 3
  i := 0;
  while i < 100 do
  begin
    i := i + 7;
    if i > 20 then break;
  end;
  Print(i);                          // expect: 21
  for i := 1 to 4 do
    case i of
      1: Print('one');               // expect: one
      2, 3: Print('two or three')    // expect: two or three
                                     // expect: two or three
    else
      Print('other');                // expect: other
    end;
  case 5 of
    1..4: Print('low');
    5:
  else
    Print('else for empty branch');  // expect: else for empty branch
  end;
  try
    i := 0;
    i := 10 div i;
    Print('not reached');
  except
    Print(ExceptionMessage);         // expect: Division by zero
    Print(ExceptionClassName);       // expect: EDivByZero
  end;
  try
    try
      TestRaise('host failure');
    finally
      Print('finally ran');          // expect: finally ran
    end;
  except
    Print(ExceptionMessage);         // expect: host failure
  end;
end.
