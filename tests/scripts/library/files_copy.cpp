#language C++Script
// Copying and deleting from C++Script: only the same file refuses, hidden files are not copied.
TStringList L = new TStringList;
string D;
{
  D = Program_Startup_Dir + "work/";
  Dir_Create(D + "In");
  Dir_Create(D + "Out");
  L.Text = "x";
  L.SaveToFile(D + "In/a.txt");
  L.SaveToFile(D + "In/.b.txt");
  Msg_Add(IntToStr(Files_Copy(0, D + "In/*.*", D + "Out/*.*")));   // expect: 1
  if (!File_Copy(D + "In/a.txt", D + "In/a.txt")) Msg_Add("same");  // expect: same
  if (File_Copy(D + "In/a.txt", D + "In/A.TXT")) Msg_Add("copied"); // expect: copied
  Msg_Add(IntToStr(Files_Delete(D + "In/*.TXT", 0)));              // expect: 3
  delete L;
}
