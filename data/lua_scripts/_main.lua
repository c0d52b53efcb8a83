-- The main script: run once at start-up; the frame step calls Update and Render.
-- The title screen: a pre-rendered backdrop (a plain dark background without its files), the title
-- and the key hints in a GUI window the script fills (data\gui\title.win), the emblem swung from
-- side to side by a task, and the HUD panel, with the demo music playing. Space clicks, Esc quits.
-- The title is a splash: it gives way to the menu (data\gui\menu.txt) at once on Enter, or after
-- TITLE_FRAMES frames to the introduction (a movie and a slide show that end at the menu); from then
-- on the menu has the keys and the title draws nothing: its panel would cover the menu's pages, the
-- game's HUD and the cut-scenes' subtitles.

WAIT_FLAG("demoStarted", 1)
updates = 0
TITLE_FRAMES = 150
titleShown = 1

-- The configuration scripts, files of data\lua_scripts: config.lua (veltor -config F names another)
-- holds what a designer tunes without touching this script; config_local.lua and config_local2.lua
-- (-config_local F, -config_local2 F) what one machine changes. A missing one is passed over: the
-- demo ships config.lua and config_quick.lua, which -config config_quick.lua chooses.
if gc_config then dofile("data\\lua_scripts\\" .. gc_config) end
if gc_config_local then dofile("data\\lua_scripts\\" .. gc_config_local) end
if gc_config_local2 then dofile("data\\lua_scripts\\" .. gc_config_local2) end

-- The HUD: a panel, a sprite of two frames and a line of text. tools/fontgen draws the font
-- image and the sprite frames as the build runs; without the font the text is left out.
function FileExists(name)
  local f = openfile(name, "r")
  if f then
    closefile(f)
    return 1
  end
end

-- The font image holds the printable ASCII characters, then the Polish letters in the order of
-- their Windows-1250 codes, so that the program's own Polish texts draw every letter. The list is
-- in the text mode in force: Windows-1250 bytes, or UTF-8 once a file in UTF-8 was loaded (a
-- two-byte UTF-8 letter then counts as one).
POLISH_CP1250 = {140, 143, 156, 159, 163, 165, 175, 179, 185, 191, 198, 202, 209, 211, 230, 234, 241, 243}
POLISH_UNICODE = {346, 377, 347, 378, 321, 260, 379, 322, 261, 380, 262, 280, 323, 211, 263, 281, 324, 243}
hudChars = ""
for code = 32, 126 do hudChars = hudChars .. strchar(code) end
if SLen(strchar(196, 133)) == 1 then
  for i = 1, getn(POLISH_UNICODE) do
    local code = POLISH_UNICODE[i]
    hudChars = hudChars .. strchar(192 + floor(code / 64), 128 + mod(code, 64))
  end
else
  for i = 1, getn(POLISH_CP1250) do hudChars = hudChars .. strchar(POLISH_CP1250[i]) end
end
if FileExists("data\\fonts\\default.tga") then
  hudFont = CreateFont("data\\fonts\\default.tga", hudChars, nil, 0, 1024, 768)
else
  write(_STDERR, "data\\fonts\\default.tga is missing: the title screen shows no text\n")
end
-- The GUI draws its captions (the menu's, the title window's) in the GUI font: the demo font here.
-- The small GUI font is made from the same picture.
if hudFont then
  AssignCFont(hudFont)
  CreateCFontSmall("data\\fonts\\default.tga", hudChars)
end
hudSprite = CreateSprite("data\\sprites\\demo0;data\\sprites\\demo1")
-- tools/demogen draws the emblem as the build runs.
emblem = CreateSprite("data\\bitmap\\emblem")

TITLE = "VELTOR"
HINT = "Press Esc to quit"
CLICK = "Space: a click"

-- The title's texts are a GUI window. The GUI's own pass draws before Render, under the title's
-- background, so the window is shown with its render byte cleared and DrawTitle draws it itself.
-- Without its definition file the title shows no text.
titleWindow = AddGUI("GUIWindow", "data\\gui\\title.win")
if titleWindow then
  GUISetObjText(titleWindow, "caption", TITLE)
  GUISetActMemo(titleWindow, "hints")
  GUIActMemoSetText(HINT .. "|" .. CLICK)
  GUIVisible(titleWindow, 1, 0, 0)
end

-- The title's backdrop: a picture drawn ahead, with the depth of each pixel, which
-- data\gui\backdrop\title.txt describes (its tile file and the camera it was drawn with). The
-- program builds the tile file from the source images in data_src\gui\backdrop the first time;
-- without them the title keeps its plain dark background. The title ends by freeing it: a loaded
-- background stops the frame's clearing, as its tiles would cover the screen. It is loaded by the
-- title's first Update: start-up resets the background after this script has run.
function LoadTitleBackdrop()
  titleBackdropTried = 1
  if FileExists("data\\gui\\backdrop\\title.bkg") or FileExists("data_src\\gui\\backdrop\\title.tga") then
    BkgLoad("data\\gui\\backdrop\\title.txt")
    titleBackdrop = 1
  end
end

-- The backdrop's tiles over the whole screen, the picture scaled to it; drawn first, before the
-- HUD's 2D drawing, with no blending (a tile's alpha holds its depth index).
function DrawTitleBackdrop()
  SetBlending("1 0")
  BkgSetViewport(0, 0, BkgBitmapWidth(), BkgBitmapHeight())
  BkgDraw1()
end

-- Where the parts of the title screen go on a screen of w x h pixels (y upwards), as boxes
-- {x, y, w, h} that never overlap: the HUD panel along the bottom edge with the sprite and the frame
-- line in it; the title and the hints where data\gui\title.win puts them on its 1024 x 768 screen
-- (the top 160 rows); and in the room between, the emblem, smaller when the room is short. swing is
-- how far the emblem may move to either side. The frame line is drawn at the font's design scale.
function TitleLayout(w, h)
  local lineH, lineW = 0, 0
  if hudFont then
    lineH = GetFontHeight(hudFont)
    lineW = GetTextWidth(hudFont, 0, "Veltor demo, frame 00000000")
  end
  local sx, sy = w / 1024, h / 768
  local box = {}
  box.panel = {x = 16, y = 16, w = max(min(440, w - 32), 96 + lineW + 16), h = 72}
  box.sprite = {x = 24, y = 24, w = 56, h = 56}
  box.line = {x = 96, y = 42, w = lineW, h = lineH}
  box.title = {x = 212 * sx, y = h - 90 * sy, w = 600 * sx, h = 80 * sy}
  box.hint = {x = 262 * sx, y = h - 150 * sy, w = 500 * sx, h = 56 * sy}
  local low = box.panel.y + box.panel.h + 16
  local high = h - 160 * sy - 16
  local size = max(0, min(128, high - low))
  local base = low + max(0, (high - low - size) / 2)
  box.emblem = {x = (w - size) / 2, y = base, w = size, h = size}
  box.swing = max(0, min(160, (w - size) / 2 - 16))
  return box
end

-- The camera key: in a location, V places the camera 300 units higher than it is, looking steeply
-- down towards +x (CameraPosDir); V again gives the camera back its standard angles. With a hero the
-- camera keeps following the hero from the new angle. In the location editor V is the editor's (it
-- pastes a brush, turns what is carried).
cameraDemoOn = nil

function CameraDemoKey()
  if TerrainEnableEditor() then return end
  if not (KbdStruck("v") and TerrainLoaded()) then return end
  if cameraDemoOn then
    cameraDemoOn = nil
    CameraStandard()
  else
    cameraDemoOn = 1
    local eye = CameraPos()
    eye.y = eye.y + 300
    CameraPosDir(eye, {x = 0.6, y = -0.8, z = 0})
  end
end

-- A game runs from the change into its location (the menu's "New game" begins one on the demo
-- location, config.txt's beginTrn) until F8 saves it into the next free slot and ends it: the menu
-- comes back. A save that fails (the game shows why) ends nothing: the game goes on. The location keeps the editor's wide first view; play looks from the standard angles,
-- close enough to see the hero.
function HudClear()
  inGame = 1
  if TerrainLoaded() then CameraStandard() end
end

-- Snow on the ridge: while the ridge is the location shown, flakes fall over the part of it the
-- screen shows (30 a second from 250 units up, settling at the saddle's floor); elsewhere none.
ridgeSnow = nil

function RidgeSnow()
  local name = nil
  if TerrainLoaded() then name = TrnName() end
  if name == "ridge" then
    if not ridgeSnow then
      ridgeSnow = CreateSnow()
      SnowStart(ridgeSnow, 30, 250, 0, 2, 4, 3)
    end
  else
    ridgeSnow = nil
  end
end

function DrawRidgeSnow()
  if ridgeSnow then
    SnowUpdate(ridgeSnow)
    SnowRender(ridgeSnow)
  end
end

-- The lake flight: LakeFlight() (a designer types it on the console) flies the camera once round the
-- valley's lake along the key file data\lua_scripts\lake_flight.path (CamPathLoad reads it; CamPathSave
-- writes such a file from keys laid with CamPathAddPoint): six keys 330 units from the lake's middle,
-- two seconds apart, the path closing on its first key. The eye stays on the water throughout (the
-- keys' turns are left level), and at the end the camera has its standard angles again.
LAKE_MIDDLE = {x = -420, y = 0, z = -380}
LAKE_FLIGHT_SECONDS = 12
lakeFlightFrom = nil

function LakeFlight()
  if lakeFlightFrom or not TerrainLoaded() then return end
  CamPathLoad("data\\lua_scripts\\lake_flight.path")
  if not CamPathStart(currentTime) then return end
  lakeFlightFrom = currentTime
  CreateTask("FlyRoundTheLake")
end

function FlyRoundTheLake()
  while TerrainLoaded() and currentTime - lakeFlightFrom < LAKE_FLIGHT_SECONDS do
    local eye = CamPathGetPos(currentTime)
    if not eye then break end
    local look = {x = LAKE_MIDDLE.x - eye.x, y = LAKE_MIDDLE.y - eye.y, z = LAKE_MIDDLE.z - eye.z}
    local length = sqrt(look.x * look.x + look.y * look.y + look.z * look.z)
    CameraPosDir(eye, {x = look.x / length, y = look.y / length, z = look.z / length})
    NextTask()
  end
  CamPathStop()
  lakeFlightFrom = nil
  if TerrainLoaded() then CameraStandard() end
end

function Update()
  updates = updates + 1
  CameraDemoKey()
  RidgeSnow()
  if inGame and KbdStruck("f8") and SaveGame("Demo: left with F8") then
    inGame = nil
    EndGame()
  end
  if not titleShown then return end
  if not titleBackdropTried then LoadTitleBackdrop() end
  if KbdStruck("esc") then
    Exit()
  end
  if KbdStruck("space") then
    PlaySound("click.wav")
  end
  if KbdStruck("enter") then
    EndTitle()
  elseif updates >= TITLE_FRAMES then
    EndTitle()
    PlayIntroduction()
  end
end

function EndTitle()
  titleShown = nil
  if titleWindow then GUIVisible(titleWindow, 0) end
  if titleBackdrop then
    titleBackdrop = nil
    BkgFree()
    -- The view and the mouse's mapping cover the whole screen again.
    BkgSetViewport(0, 0, 0, 0)
  end
end

-- The introduction, once the title has had its time (Enter on the title goes to the menu at once):
-- the movie (a key or a click skips it) with its own sound in place of the title's music, then the
-- slide show data\gui\slides\intro.img over the menu, which ends at the menu's main page (Escape
-- ends it, Space, Enter or a click skips a slide).
function PlayIntroduction()
  PlayIntroAvi()
  PlayAvi("data\\movies\\intro.avi")
  PlayMusic("data\\music\\demo_theme.ogg")
  RunSlideShow("data\\gui\\slides\\intro.img")
end

-- The location editor's menu (data\gui\editor_menu.win): Escape or M in the editor shows it, modal;
-- its buttons go back to editing, give the camera its standard angles, leave the location for the
-- menu, or quit. The window is made when the editor first asks for it (a game never has it), and
-- again should it have gone with the GUI's windows.
function MenuInWork(shift)
  if editorMenu and GUIVisible(editorMenu, 1, 1) then return end
  editorMenu = AddGUI("GUIWindow", "data\\gui\\editor_menu.win")
  if editorMenu then GUIVisible(editorMenu, 1, 1) end
end

function EditorMenuBack()
  GUIVisible(editorMenu, 0)
end

function EditorMenuCamera()
  GUIVisible(editorMenu, 0)
  CameraStandard()
end

function EditorMenuLeave()
  GUIVisible(editorMenu, 0)
  EndGame()
end

function EditorMenuQuit()
  Exit()
end

function DrawTitle(box)
  local w = ScreenWidth()
  local h = ScreenHeight()
  SprSetCurrentFrame()
  if not titleBackdrop then DrawRectangle({x = 0, y = 0, z = 0}, w, h, RGBA(0.06, 0.08, 0.16)) end
  local e = box.emblem
  SprSetCurrentFrame(emblem, 0)
  DrawRectangle({x = e.x + emblemSwing * box.swing, y = e.y, z = 0}, e.w, e.h, RGBA(1, 1, 1))
  SprSetCurrentFrame()
  if titleWindow then GUIRender(titleWindow) end
end

-- The title's own panel along the bottom edge: the sprite and the frame line.
function DrawTitlePanel(box)
  local p = box.panel
  SprSetCurrentFrame()
  DrawRectangle({x = p.x, y = p.y, z = 0}, p.w, p.h, RGBA(0.05, 0.1, 0.3, 0.75))
  local s = box.sprite
  SprSetCurrentFrame(hudSprite, mod(floor(updates / 30), 2))
  DrawRectangle({x = s.x, y = s.y, z = 0}, s.w, s.h, RGBA(1, 1, 1))
  SprSetCurrentFrame()
  if hudFont then
    DrawText(hudFont, {x = box.line.x, y = box.line.y, z = 0}, 1, 1, RGBA(1, 0.9, 0.5), "Veltor demo, frame ", updates)
  end
end

-- The frame rate, which the cheat box's "fps 1" shows and "fps 0" hides (the game calls ShowFps with
-- 1 or nil): the frames a second over each half second of game time, in the screen's top-left corner.
fpsShown = nil

function ShowFps(on)
  fpsShown = on
  fpsFrames = 0
  fpsTime = 0
  fpsText = "-- fps"
end

function DrawFps()
  local t = ActFrameTime()
  if t > 0 then
    fpsFrames = fpsFrames + 1
    fpsTime = fpsTime + t
    if fpsTime >= 0.5 then
      fpsText = format("%d fps", floor(fpsFrames / fpsTime + 0.5))
      fpsFrames = 0
      fpsTime = 0
    end
  end
  if hudFont then
    DrawText(hudFont, {x = 16, y = ScreenHeight() - 40, z = 0}, 1, 1, RGBA(1, 1, 0.6), fpsText)
  end
end

-- The location editor's box selection: while a box is dragged the editor hands MouseText the count
-- of what it holds, led by its colour ("#AARRGGBB"). The count stands just right of and below the
-- pointer for as long as the editor keeps handing it (the frame after the box is let go it is gone).
mouseText = nil
mouseTextColour = nil
mouseTextFrame = -1

function MouseText(text)
  local colour = RGBA(1, 1, 1)
  if strsub(text, 1, 1) == "#" and strlen(text) >= 9 then
    local argb = tonumber(strsub(text, 2, 9), 16)
    if argb then
      local a = floor(argb / 16777216)
      local r = mod(floor(argb / 65536), 256)
      local g = mod(floor(argb / 256), 256)
      colour = RGBA(r / 255, g / 255, mod(argb, 256) / 255, a / 255)
      text = strsub(text, 10)
    end
  end
  mouseText = text
  mouseTextColour = colour
  mouseTextFrame = updates
end

function DrawMouseText()
  if not mouseText or updates - mouseTextFrame > 1 then
    mouseText = nil
    return
  end
  if hudFont then
    local x, y = MouseGetXY()
    DrawText(hudFont, {x = x + 16, y = y + 8, z = 0}, 1, 1, mouseTextColour, mouseText)
  end
end

function Render()
  local box = TitleLayout(ScreenWidth(), ScreenHeight())
  if titleShown and titleBackdrop then DrawTitleBackdrop() end
  DrawRidgeSnow()
  HUDBegin()
  SetBlending("sa 1-sa")
  if titleShown then
    DrawTitle(box)
    DrawTitlePanel(box)
  end
  if fpsShown then DrawFps() end
  DrawMouseText()
  HUDEnd()
  SetBlending("1 0")
end

-- The closing screens' texts, drawn in the middle of the black screen the program shows while a
-- game ends (C_DrawTextWait, also while many textures load) and as the program closes
-- (C_DrawTextOnExit).
function DrawClosingText(key)
  local text = LocalText(key)
  if not (hudFont and text) then return end
  local w = GetTextWidth(hudFont, 0, text)
  SetBlending("sa 1-sa")
  DrawText(hudFont, {x = (ScreenWidth() - w) / 2, y = ScreenHeight() / 2, z = 0}, 1, 1, RGBA(1, 0.9, 0.6), text)
  SetBlending("1 0")
end

function C_DrawTextWait()
  DrawClosingText("screen.wait")
end

function C_DrawTextOnExit()
  DrawClosingText("screen.farewell")
end

-- tools/mediagen encodes the music as the build runs; it plays for ever.
PlayMusic("data\\music\\demo_theme.ogg")

SAY("Veltor", "main script started")

-- Script tasks. FrameCounter counts the frames it has seen and writes the count every 100 frames
-- to standard error, which the program's log file takes: neither the screen nor the terminal
-- shows it.
taskFrames = 0

function FrameCounter()
  while 1 do
    taskFrames = taskFrames + 1
    if mod(taskFrames, 100) == 0 then
      write(_STDERR, "Tasks: ", taskFrames, " frames\n")
    end
    NextTask()
  end
end

-- SwingEmblem moves the emblem from side to side, two degrees of its swing every frame; emblemSwing
-- runs from -1 to 1 and the layout says how far that is.
emblemSwing = 0
swingAngle = 0

function SwingEmblem()
  while 1 do
    swingAngle = mod(swingAngle + 2, 360)
    emblemSwing = sin(swingAngle)
    NextTask()
  end
end

-- Patrol is the pattern of a task that can be recreated at a saved point. The demo's saves keep
-- no script state (a loaded game goes on with the tasks running), so the demo never recreates it;
-- a script that writes its own state would, when it reads that state back, set __Patrol_1 to the
-- laps walked and call RestoreTask("Patrol", 65536, 256, 2, 1): BeginTask then hands back the
-- label 2 and those laps once, and the task goes on from its second leg.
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

-- The HUD's tips button (data\gui\hud.txt) and the tip line of the hint window (data\gui\hint.txt).
-- tipShown is the tip in the line, 0 while the line is empty; tipAt the one a click moves from.
TIPS = {
  "Click the ground to walk there, a foe to strike it.",
  "The helper button calls the guardian to your side and sends it away.",
  "A press on the life or mana bar drinks a potion of its kind.",
  "U: the hero's sheet, J: the quests, I: the items, K: the skills.",
}
TIPS_CAPTION = "Tips (F1)"
tipAt = 1
tipShown = 0
questLogShown = nil

function TipText(i)
  return "Tip " .. i .. " of " .. getn(TIPS) .. ": " .. TIPS[i]
end

function ShowTip(i)
  tipAt = i
  tipShown = i
  GUISetObjText("hint", "tip", TipText(i))
  GUISetObjText("main", "tips", "Tip " .. i .. " of " .. getn(TIPS))
end

function TipsNext()
  if tipShown == 0 then ShowTip(tipAt) else ShowTip(mod(tipAt, getn(TIPS)) + 1) end
end

function TipsBefore()
  if tipShown == 0 then ShowTip(tipAt) else ShowTip(mod(tipAt + getn(TIPS) - 2, getn(TIPS)) + 1) end
end

-- F1 shows the tip last read, or empties the line.
function TipsToggle()
  if questLogShown then return end
  if tipShown == 0 then
    ShowTip(tipAt)
  else
    tipShown = 0
    GUISetObjText("hint", "tip", "")
  end
end

-- Held down: the caption says which way the release goes (held: 1 the left button, 2 the right).
function TipsHeld(name, over, held)
  if held == 2 then
    GUISetObjText("main", "tips", "< Tip before")
  else
    GUISetObjText("main", "tips", "Next tip >")
  end
end

function TipsLetGo(name, over)
  TipsCount(name, over)
end

-- Entering, the caption counts the tips; leaving, it names its key again.
function TipsCount(name, over)
  if over == 1 then
    GUISetObjText("main", "tips", "Tip " .. tipAt .. " of " .. getn(TIPS))
  else
    GUISetObjText("main", "tips", TIPS_CAPTION)
  end
end

-- The hint line, while the pointer rests on the button; the frame empties it again.
function TipsOver()
  GUISetActMemo("hint", "memo")
  GUIActMemoSetText("Tips: a click reads the next, a right click the one before")
end

-- The tip line stands over the quest log's rows: no press while the log shows, and the line says why.
function TipsMayPress()
  if questLogShown then
    GUISetObjText("hint", "tip", "Close the quest log (J) to read the tips")
    return 0
  end
  return 1
end

-- The quest log told its showing or hiding: the HUD's quest button names what a press does next, and
-- the tip line, which would stand over its rows, is emptied.
function QuestLogShown(name, visible)
  questLogShown = visible
  if visible then
    GUISetObjText("main", "questLog", "Close log (J)")
    tipShown = 0
    GUISetObjText("hint", "tip", "")
  else
    GUISetObjText("main", "questLog", LocalText("hud.questLog"))
  end
end

-- The foes strip under the travel banner told its hiding: a window docked at the top that goes takes
-- the view's top margin with it, so the banner, still shown, docks again and the world stays below it.
function FoesShown(name, visible)
  if not visible and GUIVisible("banner") then
    GUIVisible("banner", 0)
    GUIVisible("banner", 1)
  end
end

-- The travel banner told its hiding: the foes strip it docked under itself goes with it.
function BannerShown(name, visible)
  if not visible then GUIVisible("foes", 0) end
end

function QuestLogClose()
  GUIVisible("quests", 0)
end
