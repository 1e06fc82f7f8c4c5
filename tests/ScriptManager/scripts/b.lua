order = (order or "") .. "b"
