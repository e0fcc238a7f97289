#language JScript

//FileName: demo.js
//What: messages, a value kept between runs (Demo_RunCount in qxFS_LVGrp.txt beside it) and a string list.

Msg_Add("Hello from JScript!");

Demo_RunCount = Demo_RunCount + 1;
Msg_Add("This demo has completed " + IntToStr(Demo_RunCount - 1) + " run(s) before this one.");

var fruits = new TStringList;
fruits.Add("pear");
fruits.Add("apple");
fruits.Add("plum");
fruits.Sort();
for (var i = 0; i < fruits.Count; i++)
  Msg_Add(IntToStr(i + 1) + ". " + fruits.Strings[i]);
fruits.Free();

Msg_Add("Messages so far: " + IntToStr(Msg_Count()));
Script_Result = true;
Script_Error_Code = 0;
Script_Error_Msg = "";
Script_Action_Result = "run " + IntToStr(Demo_RunCount);
