Dim u1
