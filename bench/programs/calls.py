def val_get(v, i):
    return 0

v = 7
n = 0
for i in range(1, 18000001):
    n = n + val_get(v, i)
print(n)
