#language JScript
// The folder tree without hidden folders, the time functions and the folder dialog: answered, then
// cancelled by the end of input.
var D = Program_Startup_Dir + "T";
Dir_Create(D + "/A/X");
Dir_Create(D + "/B");
Dir_Create(D + "/.git");
var L = new TStringList;
Msg_Add(IntToStr(Dirs_Tree_Get(D, L, true, true)));     // expect: 3
for (var i = 0; i < L.Count; i++) Msg_Add(L[i]);        // expect: A=1
                                                        // expect: A/X=2
                                                        // expect: B=1
L.Free();
Msg_Add("[" + Time_Plus_Minutes("23:50", 20) + "]");    // expect: []
if (String_IsTime("9ю05")) Msg_Add("time");             // expect: time
// stdin: /tmp
Msg_Add(Dir_Select("", "Pick", ""));                    // expect: /tmp/
Msg_Add("[" + Dir_Select("", "Pick", "") + "]");        // expect: []
