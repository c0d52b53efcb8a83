-- The main script: run once at start-up; the frame step calls Update and Render.
-- The title screen: a dark background, the title in the demo font, the emblem swung from side to
-- side by a task, and the HUD panel, with the demo music playing. Space clicks, Esc quits.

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
-- tools/demogen draws the emblem as the build runs.
emblem = CreateSprite("data\\bitmap\\emblem")

function Update()
  updates = updates + 1
  if KbdStruck("esc") then
    Exit()
  end
  if KbdStruck("space") then
    PlaySound("click.wav")
  end
end

function DrawTitle()
  local w = ScreenWidth()
  local h = ScreenHeight()
  SprSetCurrentFrame()
  DrawRectangle({x = 0, y = 0, z = 0}, w, h, RGBA(0.06, 0.08, 0.16))
  SprSetCurrentFrame(emblem, 0)
  DrawRectangle({x = w / 2 - 64 + emblemSwing, y = h / 2 - 96, z = 0}, 128, 128, RGBA(1, 1, 1))
  SprSetCurrentFrame()
  if hudFont then
    DrawText(hudFont, {x = w / 2 - 110, y = h / 2 + 100, z = 0}, 3, 3, RGBA(0.95, 0.85, 0.55), "VELTOR")
    DrawText(hudFont, {x = w - 250, y = 42, z = 0}, 1, 1, RGBA(0.8, 0.8, 0.8), "Press Esc to quit")
    DrawText(hudFont, {x = w - 250, y = 66, z = 0}, 1, 1, RGBA(0.8, 0.8, 0.8), "Space: a click")
  end
end

function Render()
  HUDBegin()
  SetBlending("sa 1-sa")
  DrawTitle()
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

-- tools/mediagen encodes the music as the build runs; it plays for ever.
PlayMusic("data\\music\\demo_theme.ogg")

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

-- SwingEmblem moves the emblem from side to side, two degrees of its swing every frame.
emblemSwing = 0
swingAngle = 0

function SwingEmblem()
  while 1 do
    swingAngle = mod(swingAngle + 2, 360)
    emblemSwing = sin(swingAngle) * 160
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
CreateTask("SwingEmblem")
CreateTask("Patrol")
