// An array declared by its count: a count of the lowest integer has no elements (the high bound is not
// computed by overflowing subtraction).
int c[-2147483648], d[3];
{
  Print(Length(c));       // expect: 0
  Print(Length(d));       // expect: 3
}
