n = 230
a = [[((i * j) % 7) + 0.5 for j in range(n)] for i in range(n)]
b = [[((i + j) % 5) - 1.25 for j in range(n)] for i in range(n)]
c = [[0.0] * n for _ in range(n)]
for i in range(n):
    ai, ci = a[i], c[i]
    for j in range(n):
        acc = 0.0
        for k in range(n):
            acc = acc + ai[k] * b[k][j]
        ci[j] = acc
total = 0.0
for i in range(n):
    for j in range(n):
        total += c[i][j]
print(round(total * 8))
