' The host's predefined constants from BasicScript; the runner's run is not in debug mode.
Print(Program_Version)                            ' expect: 0.18 [15.07.2015]
Print(IntToStr(Grids_Count) & " " & IntToStr(Сетки_Количество))   ' expect: 100 100
Print(String_EmptyValue)                          ' expect: !<~EMPTY~>!
Print(Length(String_SpecChars))                   ' expect: 6
Print(Script_Mode_ItsDebug)                       ' expect: False
Print(Copy(Program_Startup_Dir, Length(Program_Startup_Dir), 1))   ' expect: /
Print(ИмяПапки_ГлобПеременных = Program_Startup_Dir)   ' expect: True
