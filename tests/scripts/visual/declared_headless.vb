' The visual classes are declared without windows in BasicScript too; a bitmap cannot be made.
Dim t As TTimer
Dim pic
Print(VK_ESCAPE)                 ' expect: 27
Print(mbYes + mbNo)              ' expect: 3
Print(akLeft + akTop)            ' expect: 3
pic = New TBitmap
' expect runtime error: Cannot create TBitmap: windows, controls and graphics objects need the desktop program (ormivex); ormivex-run has no windows
