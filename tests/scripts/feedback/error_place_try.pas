#language PascalScript
var i: Integer;
begin
  try
    i := StrToInt('x');
  except
    Print('handled');
  end;
  i := 0;
  try
    try
      i := 10 div i;
    finally
      Print('inner finally');
      try StrToInt('y'); except Print('handled in finally'); end;
    end;
  finally
    Print('outer finally');
  end;
end.
// A handled error leaves no place behind; finally parts that complete (even handling an error of their
// own) keep the place of the error that goes on.
// expect: handled
// expect: inner finally
// expect: handled in finally
// expect: outer finally
// expect runtime error: Division by zero
// expect runtime error at: 12:7
