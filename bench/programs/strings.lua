local parts = {}
for i = 1, 200000 do parts[#parts + 1] = tostring(i) .. ";" end
local s = table.concat(parts)
local total = 0
for k = 1, 20000 do
  local piece = string.sub(s, k * 50, k * 50 + 11)
  total = total + (string.find(piece, ";", 1, true) or 0)
end
for k = 1, 100 do
  total = total + (string.find(s, ";" .. tostring(190000 + k * 97) .. ";", 1, true) or 0) % 1000
end
print(#s .. " " .. total)
