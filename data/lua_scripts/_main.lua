-- The main script: run once at start-up; the frame step calls Update and Render.

WAIT_FLAG("demoStarted", 1)
updates = 0

-- The HUD: a panel, a sprite of two frames and a line of text. tools/fontgen draws the font
-- image and the sprite frames as the build runs; without the font the text is left out.
function FileExists(name)
  local f = openfile(name, "r")
  if f then
    closefile(f)
    return 1
  end
end

hudChars = ""
for code = 32, 126 do hudChars = hudChars .. strchar(code) end
if FileExists("data\\fonts\\default.tga") then
  hudFont = CreateFont("data\\fonts\\default.tga", hudChars, nil, 0, 1024, 768)
end
hudSprite = CreateSprite("data\\sprites\\demo0;data\\sprites\\demo1")

function Update()
  updates = updates + 1
end

function Render()
  HUDBegin()
  SetBlending("sa 1-sa")
  SprSetCurrentFrame()
  DrawRectangle({x = 16, y = 16, z = 0}, 440, 72, RGBA(0.05, 0.1, 0.3, 0.75))
  SprSetCurrentFrame(hudSprite, mod(floor(updates / 30), 2))
  DrawRectangle({x = 24, y = 24, z = 0}, 56, 56, RGBA(1, 1, 1))
  SprSetCurrentFrame()
  if hudFont then
    DrawText(hudFont, {x = 96, y = 42, z = 0}, 1, 1, RGBA(1, 0.9, 0.5), "Veltor demo, frame ", updates)
  end
  HUDEnd()
  SetBlending("1 0")
end

SAY("Veltor", "main script started")

-- Script tasks. FrameCounter counts the frames it has seen and shows the count every 100 frames.
taskFrames = 0

function FrameCounter()
  while 1 do
    taskFrames = taskFrames + 1
    if mod(taskFrames, 100) == 0 then
      print("Tasks: ", taskFrames, " frames")
    end
    NextTask()
  end
end

-- Patrol can be recreated at a saved point: a save calls
-- RestoreTask("Patrol", 65536, 256, 2, 1) after setting __Patrol_1 to the laps walked, and
-- BeginTask hands back the label 2 and those laps once.
patrolLaps = 0

function Patrol()
  local resume, laps = BeginTask()
  if resume ~= 2 then
    laps = patrolLaps
    patrolLeg = "out"
    NextTask()
  end
  patrolLeg = "back"
  patrolLaps = laps + 1
end

CreateTask("FrameCounter")
CreateTask("Patrol")
