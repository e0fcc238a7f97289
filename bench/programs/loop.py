s = 0
for i in range(1, 24000001):
    if i % 3 == 0 or i % 5 == 0:
        s = (s + i % 1000) % 1000007
    else:
        s = s + 1
print(s)
