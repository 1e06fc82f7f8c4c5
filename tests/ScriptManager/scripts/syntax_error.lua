function broken(
    x = 
