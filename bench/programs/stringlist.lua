local sl = {}
for i = 1, 200000 do sl[#sl + 1] = tostring((i * 7919) % 200003) end
table.sort(sl)
local function index_of(list, s)
  local lo, hi = 1, #list
  while lo <= hi do
    local mid = (lo + hi) // 2
    local v = list[mid]
    if v == s then return mid - 1 elseif v < s then lo = mid + 1 else hi = mid - 1 end
  end
  return -1
end
local found = 0
for i = 1, 200000 do
  if index_of(sl, tostring(i * 2)) >= 0 then found = found + 1 end
end
print(#sl .. " " .. found .. " " .. sl[1] .. " " .. sl[#sl])
