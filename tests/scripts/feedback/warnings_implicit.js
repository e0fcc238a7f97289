#language JScript
var total = 0;
Msg_Ad("hello");
count = 2;
total = count + 1;
for (i = 0; i < 2; i++) total = total + i;
Print(total);
// Every name that was never declared is taken as a new variable: warned once where it first appears,
// and a call through it says that it does nothing.
// expect: 4
// expect warning: 3:1 'Msg_Ad' is not declared: taken as a new variable; a call through it does nothing
// expect warning: 4:1 'count' is not declared: taken as a new variable
// expect warning: 6:6 'i' is not declared: taken as a new variable
