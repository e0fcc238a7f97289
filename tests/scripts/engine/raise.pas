// raise with an exception object, on E: EClass do handlers, else, and raising again.
procedure Check(n: Integer);
begin
  if n > 2 then
    raise Exception.Create('too big: ' + IntToStr(n));
end;

var
  sl: TStringList;
begin
  try
    Check(5);
    Print('not reached');
  except
    on E: Exception do
      Print(E.ClassName + ': ' + E.Message);   // expect: Exception: too big: 5
  end;
  try
    raise EConvertError.Create('bad number');
  except
    on E: ERangeError do Print('range');
    on E: EConvertError do Print('convert ' + E.Message);   // expect: convert bad number
  end;
  // An engine error is caught by its class, and by Exception.
  try
    StrToInt('x');
  except
    on EConvertError do Print(ExceptionClassName);   // expect: EConvertError
  end;
  try
    sl := nil;
    sl.Add('x');
  except
    on E: EConvertError do Print('wrong');
    else
      Print('else: ' + ExceptionClassName);   // expect: else: EAccessViolation
  end;
  // The old form still works.
  try
    raise Exception.Create('plain');
  except
    Print(ExceptionMessage);   // expect: plain
  end;
  // Raising again from a handler, caught outside; freeing E in the handler is safe.
  try
    try
      raise Exception.Create('inner');
    except
      on E: Exception do
      begin
        Print('handled ' + E.Message);   // expect: handled inner
        raise;
      end;
    end;
  except
    on E: Exception do
    begin
      Print('again ' + E.Message);   // expect: again inner
      E.Free;
    end;
  end;
  // No handler for the class: the error goes on.
  try
    raise EConvertError.Create('goes on');
  except
    on E: ERangeError do Print('wrong');
  end;
end.
// expect runtime error: goes on
// expect runtime error at: 64:5
