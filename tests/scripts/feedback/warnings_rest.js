#language JScript
Print("one");
Print("two") +;
Print("never");
// The program rule ends where a statement cannot be read: the rest is not run, and the warning says
// where reading stopped.
// expect: one
// expect: two
// expect warning: 3:14 reading stopped here: the text from here on is not part of the program and does not run
