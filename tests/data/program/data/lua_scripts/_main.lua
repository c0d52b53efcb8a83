-- The smallest game the program runs: a font when one was put in data\fonts, then a quit at the
-- first frame.
local f = openfile("data\\fonts\\test.tga", "r")
if f then
  closefile(f)
  testFont = CreateFont("data\\fonts\\test.tga", "ab")
end

function Update()
  Exit()
end
