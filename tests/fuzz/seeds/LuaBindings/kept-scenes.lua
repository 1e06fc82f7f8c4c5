kept = {}
for layer = 0, 8 do kept[layer] = ISCore_CurrentScene(layer) end
function after()
  for layer = 0, 8 do
    local h = kept[layer]
    XuiElementGetPrev(h)
    XuiElementGetNext(h)
    XuiElementGetParent(h)
    XuiElementGetFirstChild(h)
    XuiElementGetLastChild(h)
  end
end
