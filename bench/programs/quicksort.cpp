/*
 * Times recursion and array access: each of four passes fills 200000 entries from a multiplicative
 * generator, sorts them, takes a million off the checksum for each out-of-order neighbour pair and
 * folds three sampled entries into it.
 */
#language C++Script
int a[200000];
int seed, pass, k, check;

// Partitions around the value of the middle entry, then recurses into each side that still holds
// more than one entry.
void qsort(int lo, int hi)
{
  int i, j, p, t;
  i = lo;
  j = hi;
  p = a[(lo + hi) / 2];
  do
  {
    while (a[i] < p) i = i + 1;
    while (a[j] > p) j = j - 1;
    if (i <= j)
    {
      t = a[i];
      a[i] = a[j];
      a[j] = t;
      i = i + 1;
      j = j - 1;
    }
  } while (i <= j);
  if (lo < j) qsort(lo, j);
  if (i < hi) qsort(i, hi);
}

{
  seed = 42;
  check = 0;
  for (pass = 1; pass <= 4; pass++)
  {
    for (k = 0; k <= 199999; k++)
    {
      seed = (seed * 16807) % 2147483647;
      a[k] = seed % 1000000;
    }
    qsort(0, 199999);
    for (k = 1; k <= 199999; k++)
      if (a[k - 1] > a[k]) check = check - 1000000;
    check = (check + a[0] + a[100000] + a[199999]) % 1000000007;
  }
  Msg_Add(IntToStr(check));
}
