import bisect

sl = []
for i in range(1, 200001):
    sl.append(str((i * 7919) % 200003))
sl.sort()
found = 0
for i in range(1, 200001):
    s = str(i * 2)
    k = bisect.bisect_left(sl, s)
    if k < len(sl) and sl[k] == s:
        found += 1
print(len(sl), found, sl[0], sl[-1])
