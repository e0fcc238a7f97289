local s = 0
for i = 1, 24000000 do
  if i % 3 == 0 or i % 5 == 0 then
    s = (s + i % 1000) % 1000007
  else
    s = s + 1
  end
end
print(s)
