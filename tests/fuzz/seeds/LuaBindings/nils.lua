for name, f in pairs(_G) do
  if type(f) == 'function' and name ~= 'after' then
    pcall(f)
    pcall(f, nil, nil, nil)
    pcall(f, HXUIOBJ(), HXUIOBJ(), 0, 0)
    pcall(f, 'Ball', 'Ball', 1, 1)
  end
end
