// The visual classes are declared without windows: a script naming them compiles, their constants and
// enumerations have their values, non-visual classes work, and creating a window is a clear error.
var
  t: TTimer;
  f: TForm;
  b: TBitmap;
  sl: TStringList;
begin
  sl := TStringList.Create;
  sl.Add('lists work');
  Print(sl[0]);                  // expect: lists work
  sl.Free;
  Print(VK_F5);                  // expect: 116
  Print(mrYesToAll);             // expect: 10
  Print(fsBold + fsItalic);      // expect: 3
  Print(clRed);                  // expect: 255
  Print(Application.Title = ''); // expect: True
  t := TTimer.Create(nil);
  Print('not reached');
end.
// expect runtime error: Cannot create TTimer: windows, controls and graphics objects need the desktop program (ormivex); ormivex-run has no windows
// expect runtime error at: 18:3
