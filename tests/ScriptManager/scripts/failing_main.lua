function main()
    local t = nil
    return t.field
end
