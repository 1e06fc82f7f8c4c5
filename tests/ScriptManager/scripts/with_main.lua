source = GetSourceFile()
function main()
    mainRan = (mainRan or 0) + 1
end
