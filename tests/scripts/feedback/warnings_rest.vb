#language BasicScript
Print("one")
5 = x
Print("never")
' expect: one
' expect warning: 3:1 reading stopped here: the text from here on is not part of the program and does not run
