// The host's predefined constants and result variables from C++Script.
{
  Print(program_version);                             // expect: 0.18 [15.07.2015]
  Print(IntToStr(GRIDS_COUNT));                       // expect: 100
  if (!Script_Mode_ItsDebug) Print("not debug");      // expect: not debug
  Print(Script_Error_Code);                           // expect: -9999
  Print(Script_Error_Msg);                            // expect: Неизвестная ошибка (unknown error)
  Script_Action_Result = "done";
  Print(Script_Action_Result);                        // expect: done
}
