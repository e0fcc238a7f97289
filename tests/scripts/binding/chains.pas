// Members reached through an array element or a Variant-valued call are bound when the chain runs.
var
  a: array[0..1] of Variant;
  v: Variant;
  s: array[0..0] of String;

function GetList: Variant;
begin
  Result := a[1];
end;

begin
  a[0] := TStringList.Create;
  a[1] := TStringList.Create;
  a[0].Add('x');
  a[0].Add('y');
  Print(a[0].Count);               // expect: 2
  Print(a[0][1]);                  // expect: y
  a[0][1] := 'z';
  Print(a[0].Strings[1]);          // expect: z
  GetList.Add('g');
  Print(GetList.Count);            // expect: 1
  Print(Trim(GetList().Text));     // expect: g
  a[1].Text := 'p';
  Print(GetList[0]);               // expect: p
  s[0] := 'abc';
  Print(s[0][2]);                  // expect: b
  v := VarArrayCreate([0, 1], varVariant);
  v[0] := 'def';
  Print(v[0][3]);                  // expect: f
  a[0].Free;
  a[0] := 'text';
  Print(a[0][4]);                  // expect: t
  a[0] := nil;
  try
    a[0].Add('w');
  finally
    a[1].Free;
  end;
end.
// expect runtime error: Access violation: the object is nil
