local a = {}
local function qsort(lo, hi)
  local i, j, p = lo, hi, a[(lo + hi) // 2]
  repeat
    while a[i] < p do i = i + 1 end
    while a[j] > p do j = j - 1 end
    if i <= j then
      a[i], a[j] = a[j], a[i]
      i = i + 1
      j = j - 1
    end
  until i > j
  if lo < j then qsort(lo, j) end
  if i < hi then qsort(i, hi) end
end
local seed, check = 42, 0
for pass = 1, 4 do
  for k = 0, 199999 do
    seed = (seed * 16807) % 2147483647
    a[k] = seed % 1000000
  end
  qsort(0, 199999)
  for k = 1, 199999 do
    if a[k - 1] > a[k] then check = check - 1000000 end
  end
  check = (check + a[0] + a[100000] + a[199999]) % 1000000007
end
print(check)
