// An error raised while a recursive call's arguments are evaluated, or inside a deeper activation, leaves
// every running activation's parameters and locals as they were; later calls start as usual.
function Path(n: Integer; s: String): String;
var
  t: String;
begin
  t := s + IntToStr(n);
  if n = 0 then
    Result := t
  else
    try
      // At n = 2 the second argument fails after the first one was evaluated.
      Result := Path(n - 1, IntToStr(10 div (n - 2)) + t);
    except
      Result := 'caught at ' + IntToStr(n) + ' t=' + t + ' s=' + s;
    end;
end;

function Deep(n: Integer): Integer;
var
  k: Integer;
begin
  k := n * 100;
  if n = 0 then
    k := k div n; // fails in the innermost activation
  try
    Result := Deep(n - 1);
  except
    Result := k + n;
  end;
end;

begin
  Print(Path(3, 'a'));
  // expect: caught at 2 t=10a32 s=10a3
  Print(Path(0, 'z'));
  // expect: z0
  Print(Path(1, 'b'));
  // expect: -10b10
  Print(IntToStr(Deep(3)));
  // expect: 101
  Print(IntToStr(Deep(3)));
  // expect: 101
end.
