-- The headless run of the demo: the demo's own main script, then a frame counter around its
-- Update. Once 100 frames have run and a screenshot was saved, the program quits.
dofile("data\\lua_scripts\\_main.lua")

smokeFrames = 0
smokeShot = nil
demoUpdate = Update

function C_AfterScreenShot(name)
  smokeShot = name
end

function Update()
  demoUpdate()
  smokeFrames = smokeFrames + 1
  if smokeFrames >= 100 and smokeShot then
    exit()
  end
end
