local t, total = {}, 0
for i = 1, 7000000 do
  table.insert(t, "item")
  if #t == 1000 then
    total = total + #t
    t = {}
  end
end
print(total + #t)
