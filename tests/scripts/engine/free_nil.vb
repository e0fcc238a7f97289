' Free on nil does nothing.
Dim sl
sl = Nil
sl.Free
Print("done")                      ' expect: done
