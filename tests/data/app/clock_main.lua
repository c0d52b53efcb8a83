-- Reads the clock from script lines: once while the program starts and in every frame's Update.
ProfEnter("start")
ProfLeave("start")

function Update()
  ProfEnter("frame")
  ProfLeave("frame")
end

function Render()
end
