order = (order or "") .. "c"
