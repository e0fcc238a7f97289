#language JScript
var sl = TStringList.Create();
for (var i = 1; i <= 200000; i++)
  sl.Add(IntToStr((i * 7919) % 200003));
sl.Sorted = true;
var found = 0;
for (i = 1; i <= 200000; i++)
  if (sl.IndexOf(IntToStr(i * 2)) >= 0)
    found++;
Msg_Add(IntToStr(sl.Count) + " " + IntToStr(found) + " " + sl[0] + " " + sl[199999]);
sl.Free();
