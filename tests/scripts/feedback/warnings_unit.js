#language JScript
import "_warn_unit.js";
Print(Twice(4));
oops("x");
// Warnings inside an included unit name the unit; the main text's come first.
// expect: 8
// expect warning: 4:1 'oops' is not declared: taken as a new variable; a call through it does nothing
// expect warning: _warn_unit.js:3:3 'doubled' is not declared: taken as a new variable
