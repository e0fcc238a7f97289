' BasicScript: lists and string lists created, searched and freed.
Dim sl, list, item
sl = New TStringList
sl.Add("one")
sl.Add("two")
Print(sl.Strings(1) & "|" & sl.Count)   ' expect: two|2
list = New TList
list.Add(sl)
Print(list.Count)                 ' expect: 1
item = list.Items(0)
Print(item.Strings(0))            ' expect: one
list.Free
sl.Free
Print(UpperCase("done"))          ' expect: DONE
