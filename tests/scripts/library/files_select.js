// The file dialog from JScript: the answer is checked against the options (a file that must exist by
// default); an empty answer and the end of input cancel.
// stdin: /tmp/no-such-folder-here/none.txt
// stdin: /tmp
// stdin:  /tmp/none.txt 
// stdin: /tmp/no-such-folder-here/none.txt
// stdin: relative.txt
// stdin:
Print("[" + File_Select("", "", "") + "]");                             // expect: []
Print("[" + File_Select("", "Text|*.txt", "") + "]");                   // expect: []
Print("[" + File_Select("", "", "ofPathMustExist") + "]");              // expect: [/tmp/none.txt]
Print("[" + File_Select("", "", "ofpathmustexist, ofOverwritePrompt") + "]");   // expect: []
Print("[" + Файл_Выбрать("", "", "ofNoValidate") + "]");                // expect: [relative.txt]
Print("[" + File_Select("", "", "ofNoValidate") + "]");                 // expect: []
Print("[" + File_Select("", "", "ofNoValidate") + "]");                 // expect: []
