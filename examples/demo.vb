#language BasicScript

' FileName: demo.vb
' What: messages, a value kept between runs (Demo_RunCount in qxFS_LVGrp.txt beside it) and a string list.

Dim fruits, i

Msg_Add("Hello from BasicScript!")

Demo_RunCount = Demo_RunCount + 1
Msg_Add("This demo has completed " + IntToStr(Demo_RunCount - 1) + " run(s) before this one.")

fruits = new TStringList
fruits.Add("pear")
fruits.Add("apple")
fruits.Add("plum")
fruits.Sort
For i = 0 To fruits.Count - 1
  Msg_Add(IntToStr(i + 1) + ". " + fruits.Strings(i))
Next
fruits.Free

Msg_Add("Messages so far: " + IntToStr(Msg_Count))
Script_Result = True
Script_Error_Code = 0
Script_Error_Msg = ""
Script_Action_Result = "run " + IntToStr(Demo_RunCount)

