local n, count = 900, 0
for py = 0, n - 1 do
  local ci = py * 2.5 / n - 1.25
  for px = 0, n - 1 do
    local cr = px * 2.5 / n - 2.0
    local zr, zi, it = 0.0, 0.0, 0
    while it < 50 and zr * zr + zi * zi <= 4.0 do
      local t = zr * zr - zi * zi + cr
      zi = 2.0 * zr * zi + ci
      zr = t
      it = it + 1
    end
    if it == 50 then count = count + 1 end
  end
end
print(count)
