-- The demo's introduction slide show, started by the script: a screenshot is asked for 0.4 s into
-- the first slide's one-second fade-in, and the program quits once it has been written.
slideShot = nil
shotAsked = nil

function C_AfterScreenShot(name)
  slideShot = name
end

-- The show starts with the first frame: the start action closes every window before it.
function Update()
  if not showStarted then
    RunSlideShow("data\\gui\\slides\\intro.img")
    showStarted = 1
  end
  if not shotAsked and currentTime >= 0.4 then
    ScreenShot()
    shotAsked = 1
  end
  if slideShot then
    Exit()
  end
end
