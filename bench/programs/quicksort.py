import sys
sys.setrecursionlimit(10000)
a = [0] * 200000


def qsort(lo, hi):
    i, j, p = lo, hi, a[(lo + hi) // 2]
    while True:
        while a[i] < p:
            i = i + 1
        while a[j] > p:
            j = j - 1
        if i <= j:
            a[i], a[j] = a[j], a[i]
            i = i + 1
            j = j - 1
        if i > j:
            break
    if lo < j:
        qsort(lo, j)
    if i < hi:
        qsort(i, hi)


seed, check = 42, 0
for rnd in range(4):
    for k in range(200000):
        seed = (seed * 16807) % 2147483647
        a[k] = seed % 1000000
    qsort(0, 199999)
    for k in range(1, 200000):
        if a[k - 1] > a[k]:
            check = check - 1000000
    check = (check + a[0] + a[100000] + a[199999]) % 1000000007
print(check)
