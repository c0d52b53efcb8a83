-- The main script: run once at start-up; the frame step calls Update and Render.

WAIT_FLAG("demoStarted", 1)
updates = 0

function Update()
  updates = updates + 1
end

function Render()
end

SAY("Veltor", "main script started")
