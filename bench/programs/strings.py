s = "".join(str(i) + ";" for i in range(1, 200001))
total = 0
for k in range(1, 20001):
    piece = s[k * 50 - 1:k * 50 - 1 + 12]
    total += piece.find(";") + 1
for k in range(1, 101):
    total += (s.find(";" + str(190000 + k * 97) + ";") + 1) % 1000
print(len(s), total)
