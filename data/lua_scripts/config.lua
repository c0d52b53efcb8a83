-- The demo's configuration script, run by the main script at start-up (veltor -config F runs the
-- file F of this folder instead). What a designer tunes without touching the main script:
-- TITLE_FRAMES, the frames the title shows before it gives way to the introduction (Enter on the
-- title goes to the menu at once).
TITLE_FRAMES = 150
