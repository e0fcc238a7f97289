#language C++Script
{
  Print("one");
}

/* Comments after the end
   are no text. */
// expect: one
// expect warning: none
