-- Macros of the demo scripts. A call fills one line and becomes one line of code. SAY writes to
-- standard error, which the program's log file takes: the console would draw over the title screen.

function SAY(who, text)
write(_STDERR, !who, ": ", !text, "\n")
endf

function WAIT_FLAG(name, value)
local v = getglobal(!name)
if v == nil then setglobal(!name, !value) end
endf
