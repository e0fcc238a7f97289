// String literals that look like character references stay exactly as written.
{
  Print("&#10;&lt;");              // expect: &#10;&lt;
}
