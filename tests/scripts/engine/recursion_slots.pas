// Recursive activations of frames of one to six values (parameters, locals and Result) holding strings,
// floats, booleans, integers and variants: each activation starts from its caller's locals, and the
// caller's values (Result among them) are back after it, also after an exit from nested blocks, through a
// try/finally and when a deeper activation fails.
procedure One(s: String);
begin
  if Length(s) < 2 then
    One(s + 'a');
  Print('one ' + s + '.');
end;

function Two(f: Double): String;
begin
  Result := FloatToStr(f);
  if f < 2 then
    Print(Two(f + 0.5));
  Result := Result + '<';
end;

function Three(b: Boolean; n: Integer): String;
begin
  Result := IntToStr(n);
  if n > 0 then
    Print(Three(not b, n - 1));
  if b then
    Result := Result + 'T'
  else
    Result := Result + 'F';
end;

function Four(s: String; n: Integer): Integer;
var
  t: String;
begin
  t := t + s;
  Result := n * 10;
  if n > 0 then
    Print(IntToStr(Four(s + 'x', n - 1)) + ' ' + t);
  Result := Result + Length(t);
end;

function Five(a, b: Variant): Variant;
var
  x: Double;
  k: Integer;
begin
  x := x + 0.25;
  k := k + 1;
  if k < 3 then
    Print(VarToStr(Five(b, a)));
  Result := VarToStr(a) + '/' + VarToStr(b) + '/' + FloatToStr(x) + '/' + IntToStr(k);
end;

// Exits from a loop in a try/finally deep in the body; the finally part sees the value Result has.
function Six(n: Integer; s: String): String;
var
  i, j: Integer;
  u: String;
begin
  u := s;
  try
    i := 0;
    while i < 10 do
    begin
      i := i + 1;
      if i = n then
      begin
        Result := u + IntToStr(i);
        if n > 1 then
          Result := Result + '[' + Six(n - 1, s + '.') + ']';
        exit;
      end;
    end;
  finally
    j := j + 1;
    Result := Result + '#' + IntToStr(j) + u;
  end;
  Result := 'not reached';
end;

// Integer arguments into a float parameter and a float Result; a deeper activation's error leaves the
// caller's values.
function Half(n: Integer): Double;
var
  keep: Integer;
begin
  keep := n;
  if n = 0 then
    Result := 1 div n
  else
    try
      Result := Half(n - 1);
    except
      Result := keep / 2;
    end;
end;

// Six arguments, the fifth failing in the deeper call: the arguments before it are given up, and the
// caller's values stay.
function Wide(a: Integer; b: String; c: Double; d: Boolean; e: Integer; f: String): String;
begin
  if a = 0 then
    Result := b + f
  else
    try
      Result := Wide(a - 1, b + 'b', c / 2, not d, 10 div (a - 1), f + 'f');
    except
      Result := 'caught ' + IntToStr(a) + b + FloatToStr(c) + f + IntToStr(e);
    end;
end;

begin
  Print(Wide(2, 'x', 1, True, 0, 'y'));
  // expect: caught 1xb0.5yf10
  Print(Wide(0, 'x', 1, True, 0, 'y'));
  // expect: xy
  One('');
  // expect: one aa.
  // expect: one a.
  // expect: one .
  Print(Two(1));
  // expect: 2<
  // expect: 1.5<
  // expect: 1<
  Print(Three(True, 2));
  // expect: 0T
  // expect: 1F
  // expect: 2T
  Print(IntToStr(Four('s', 2)));
  // expect: 6 ssx
  // expect: 13 s
  // expect: 21
  Print(VarToStr(Five(1, 'b')));
  // expect: 1/b/0.75/3
  // expect: b/1/0.5/2
  // expect: 1/b/0.25/1
  Print(VarToStr(Five(2.5, True)));
  // expect: True/2.5/0.75/3
  // expect: 2.5/True/0.5/2
  Print(Six(3, 's'));
  // expect: s3[s.2[s..1#1s..]#1s.]#1s
  Print(Six(1, 't'));
  // expect: t1#2t
  Print(FloatToStr(Half(3)));
  // expect: 0.5
end.
