// An argument of the wrong type names the conversion; a missing one stays an index error.
begin
  try Format('%s', [42]); except Print(ExceptionMessage); end;         // expect: Invalid argument type for "%s" in format "%s"
  try Format('%d', ['abc']); except Print(ExceptionMessage); end;      // expect: Invalid argument type for "%d" in format "%d"
  try Format('%d %d', [1]); except Print(ExceptionMessage); end;       // expect: Invalid argument index in format "%d %d"
end.
