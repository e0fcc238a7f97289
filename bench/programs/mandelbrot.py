n, count = 900, 0
for py in range(n):
    ci = py * 2.5 / n - 1.25
    for px in range(n):
        cr = px * 2.5 / n - 2.0
        zr, zi, it = 0.0, 0.0, 0
        while it < 50 and zr * zr + zi * zi <= 4.0:
            t = zr * zr - zi * zi + cr
            zi = 2.0 * zr * zi + ci
            zr = t
            it = it + 1
        if it == 50:
            count = count + 1
print(count)
