local p = newproxy(true)
getmetatable(p).__gc = function()
  pcall(ISCore_CloseSpread)
  pcall(ISCore_OpenSpread, 0, 1, 0)
  local ok, h = pcall(ISCore_CurrentScene, 0)
  pcall(XuiElementGetFirstChild, h)
end
string.kept = p
