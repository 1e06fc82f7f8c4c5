-- Run by the letters page's script container when the page's scene is made.
print("intro running")
