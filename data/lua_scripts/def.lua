-- Macros of the demo scripts. A call fills one line and becomes one line of code.

function SAY(who, text)
print(!who, ": ", !text)
endf

function WAIT_FLAG(name, value)
local v = getglobal(!name)
if v == nil then setglobal(!name, !value) end
endf
