#language JScript
import "_place_unit.js";
Print("main");
Fail("from the unit");
// An error raised inside an included unit is placed in that unit.
// expect: main
// expect: in unit
// expect runtime error: from the unit
// expect runtime error at: _place_unit.js:4:3
