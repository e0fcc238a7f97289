procedure FromUnit1;
begin
end;
begin
end.
