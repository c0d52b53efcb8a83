-- The headless run of the demo: the demo's own main script, then a counter of drawn frames around
-- its Render. Once 100 frames were drawn and a screenshot was saved, the program quits at the end
-- of the next frame.
dofile("data\\lua_scripts\\_main.lua")

smokeFrames = 0
smokeShot = nil
demoRender = Render

function C_AfterScreenShot(name)
  smokeShot = name
end

function Render()
  demoRender()
  smokeFrames = smokeFrames + 1
  if smokeFrames >= 100 and smokeShot then
    Exit()
  end
end
