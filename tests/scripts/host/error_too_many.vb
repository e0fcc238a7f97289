' A host function called with more arguments than it declares does not compile.
Msg_Count(1)
' expect error: 2:10 Too many actual parameters
