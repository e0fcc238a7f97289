begin
  try
    Print(1);
  except
    on E: ENoSuchClass do Print(2);
  end;
end.
// expect error: 5:5 Unknown type: 'ENoSuchClass'
