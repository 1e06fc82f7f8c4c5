order = (order or "") .. "a"
RunFile(queuedLater)
