-- The main script: run once at start-up; the frame step calls Update and Render every frame.
-- The title screen: a dark background, the title in the demo font, the emblem sprite and a task
-- that swings the emblem from side to side. Each part draws once its script functions exist.

WAIT_FLAG("demoStarted", 1)
updates = 0
renders = 0
swing = 0
taskFrames = 0

if CreateFont then
  titleFont = CreateFont("data\\fonts\\default", " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~")
end
if CreateSprite and SprLoad then
  emblem = CreateSprite()
  SprLoad(emblem, "data\\bitmap\\emblem")
end

-- Swings the emblem: one step a frame.
function SwingEmblem()
  taskFrames = taskFrames + 1
  swing = sin(taskFrames * 3) * 120
  NextTask()
end
if CreateTask and NextTask then
  CreateTask("SwingEmblem")
end

function Update()
  updates = updates + 1
  if KbdStruck and KbdStruck("esc") then
    exit()
  end
end

function Render()
  renders = renders + 1
  if not HUDBegin then return end
  HUDBegin()
  if DrawRectangle and RGBA then
    DrawRectangle(Vector(0, 0, 0), Vector(ScreenWidth(), ScreenHeight(), 0), RGBA(16, 24, 48, 255))
  end
  if emblem and SprSetCurrentFrame and DrawRectangle then
    SprSetCurrentFrame(emblem, 0)
    local x = ScreenWidth() / 2 + swing
    DrawRectangle(Vector(x - 64, 300, 0), Vector(x + 64, 428, 0), RGBA(255, 255, 255, 255))
  end
  if titleFont and DrawText then
    DrawText(titleFont, Vector(ScreenWidth() / 2 - 120, 520, 0), 3, 3, RGBA(240, 220, 160, 255), "VELTOR")
    DrawText(titleFont, Vector(20, 20, 0), RGBA(200, 200, 200, 255), "Press Esc to quit")
  end
  HUDEnd()
end

SAY("Veltor", "main script started")
