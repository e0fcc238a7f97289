// Sleep waits at least the given time; zero and negative times return at once.
var
  t: TDateTime;
begin
  t := Now;
  Sleep(60);
  Print((Now - t) * 86400000 >= 55);   // expect: True
  Sleep(0);
  Sleep(-5);
  Print('done');                       // expect: done
end.
