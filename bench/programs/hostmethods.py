sl, total = [], 0
for i in range(1, 7000000 + 1):
    sl.append("item")
    if len(sl) == 1000:
        total = total + len(sl)
        sl.clear()
print(total + len(sl))
