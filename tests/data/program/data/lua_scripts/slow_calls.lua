-- A main script that loops over slow library calls from its start: only a quit request can end the
-- program. The file written first tells the test that the loop is about to begin.
writeto("crawling.txt")
write("crawling")
writeto()
while 1 do local s = strrep("x", 50000000) end
