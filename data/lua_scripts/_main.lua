-- The main script: run once at start-up; the frame step calls Update and Render.

WAIT_FLAG("demoStarted", 1)
updates = 0

function Update()
  updates = updates + 1
end

function Render()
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
