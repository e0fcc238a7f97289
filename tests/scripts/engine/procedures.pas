// Procedures and functions: recursion with saved locals, var parameters, defaults, exit, host functions.
var
  a, b: Variant;
  k: Integer;

function Fib(n: Integer): Integer;
begin
  if n < 2 then
    Result := n
  else
    Result := Fib(n - 1) + Fib(n - 2);
end;

function Depth(n: Integer): Integer;
var
  local: Integer;
begin
  local := n * 10;
  if n > 0 then
    Depth(n - 1);
  Result := local;
end;

procedure Twice(var x: Integer; by: Integer = 2);
begin
  x := x * by;
end;

function NoResult: Integer;
begin
end;

function NoResultStr: String;
begin
end;

procedure Early(var x: Integer);
begin
  try
    x := 1;
    exit;
    x := 2;
  finally
    x := x + 10;
  end;
  x := 100;
end;

function CallsLater(x: Integer): Integer;
begin
  Result := Later(x);
end;

function Later(x: Integer): Integer;
begin
  Result := x + 1;
end;

procedure Shadow;
var
  k: String;
begin
  k := 'local';
  Print(k);
end;

function Endless(n: Integer): Integer;
begin
  Result := Endless(n + 1);
end;

begin
  Print(Fib(15));                 // expect: 610
  Print(Depth(3));                // expect: 30
  k := 5;
  Twice(k);
  Print(k);                       // expect: 10
  Twice(k, 3);
  Print(k);                       // expect: 30
  Print(NoResult);                // expect: 0
  Print('[' + NoResultStr + ']'); // expect: []
  Early(k);
  Print(k);                       // expect: 11
  a := 1;
  b := 'two';
  TestSwap(a, b);
  Print(a);                       // expect: two
  Print(b);                       // expect: 1
  Print(TestDefault(3));          // expect: 307
  Print(TestDefault(3, 4));       // expect: 304
  Print(TestTwice);               // expect: 2
  Print(CallsLater(1));           // expect: 2
  Shadow;                         // expect: local
  Print(k);                       // expect: 11
  try
    Endless(0);
  except
    Print(ExceptionMessage);      // expect: Stack overflow
  end;
end.
