-- The demo's own main script, and a count of drawn frames written to "frames.txt" in the user's
-- folder after every frame, by which a test paces the keys it sends.
dofile("data\\lua_scripts\\_main.lua")

-- The title waits for the test's Enter: left alone it would go on to the introduction, and a slow
-- first frame can let the title's updates run out before the keys begin.
TITLE_FRAMES = 1000000

saveFrames = 0
demoRender = Render

function Render()
  demoRender()
  saveFrames = saveFrames + 1
  writeto("frames.txt")
  write(saveFrames)
  writeto()
end
