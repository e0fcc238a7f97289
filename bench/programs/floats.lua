local n = 230
local a, b, c = {}, {}, {}
for i = 0, n - 1 do
  a[i], b[i], c[i] = {}, {}, {}
  for j = 0, n - 1 do
    a[i][j] = ((i * j) % 7) + 0.5
    b[i][j] = ((i + j) % 5) - 1.25
  end
end
for i = 0, n - 1 do
  local ai, ci = a[i], c[i]
  for j = 0, n - 1 do
    local acc = 0.0
    for k = 0, n - 1 do acc = acc + ai[k] * b[k][j] end
    ci[j] = acc
  end
end
local sum = 0.0
for i = 0, n - 1 do for j = 0, n - 1 do sum = sum + c[i][j] end end
print(string.format("%d", math.floor(sum * 8 + 0.5)))
