local function val_get(v, i) return 0 end
local v, n = 7, 0
for i = 1, 18000000 do n = n + val_get(v, i) end
print(n)
