local composite = {}
local count = 0
for i = 2, 2000000 do
  if not composite[i] then
    count = count + 1
    for j = i + i, 2000000, i do composite[j] = true end
  end
end
print(count)
