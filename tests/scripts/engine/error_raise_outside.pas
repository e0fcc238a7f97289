begin
  Print('before');   // expect: before
  raise;
end.
// expect runtime error: Re-raising an exception only allowed in exception handler
// expect runtime error at: 3:3
