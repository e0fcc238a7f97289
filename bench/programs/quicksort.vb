#language BasicScript
Dim a[200000]
Dim seed, pass, k, check

Sub QSort(lo, hi)
  Dim i, j, p, t
  i = lo
  j = hi
  p = a[(lo + hi) \ 2]
  Do
    While a[i] < p
      i = i + 1
    Wend
    While a[j] > p
      j = j - 1
    Wend
    If i <= j Then
      t = a[i]
      a[i] = a[j]
      a[j] = t
      i = i + 1
      j = j - 1
    End If
  Loop While i <= j
  If lo < j Then QSort(lo, j)
  If i < hi Then QSort(i, hi)
End Sub

seed = 42
check = 0
For pass = 1 To 4
  For k = 0 To 199999
    seed = (seed * 16807) Mod 2147483647
    a[k] = seed Mod 1000000
  Next
  QSort(0, 199999)
  For k = 1 To 199999
    If a[k - 1] > a[k] Then check = check - 1000000
  Next
  check = (check + a[0] + a[100000] + a[199999]) Mod 1000000007
Next
Msg_Add(IntToStr(check))
