-- A script that never returns from its first Update: only a quit request can end the program. The
-- file written first tells the test that the loop is about to begin.
function Update()
  writeto("spinning.txt")
  write("spinning")
  writeto()
  while 1 do end
end
