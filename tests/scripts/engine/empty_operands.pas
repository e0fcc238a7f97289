// An unassigned (Empty) Variant acts as 0 in arithmetic and as '' in concatenation; Null keeps its rules.
var
  e: Variant;

function Sum: Variant;
var
  i: Integer;
begin
  for i := 1 to 4 do
    Result := Result + i;
end;

function Joined: Variant;
var
  i: Integer;
begin
  for i := 1 to 3 do
    Result := Result + IntToStr(i);
end;

begin
  Print(Sum);                      // expect: 10
  Print(Joined);                   // expect: 123
  e := VarArrayCreate([0, 1], varVariant);
  Print(VarType(e[0]));            // expect: 0
  Print(e[0] * 5);                 // expect: 0
  Print(e[0] - 2);                 // expect: -2
  Print(e[0] + 'x');               // expect: x
  Print(VarType(e[0] + e[1]));     // expect: 3
  Print(VarType(Null + e[0]));     // expect: 1
  e[1] := e[1] + 2.5;
  Print(e[1]);                     // expect: 2.5
end.
