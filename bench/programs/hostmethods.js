#language JScript
var sl = TStringList.Create(), total = 0;
for (var i = 1; i <= 7000000; i++) {
  sl.Add("item");
  if (sl.Count == 1000) {
    total = total + sl.Count;
    sl.Clear();
  }
}
Msg_Add(IntToStr(total + sl.Count));
sl.Free();
