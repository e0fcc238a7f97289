composite = [False] * 2000001
count = 0
for i in range(2, 2000001):
    if not composite[i]:
        count += 1
        for j in range(i + i, 2000001, i):
            composite[j] = True
print(count)
