-- A configuration for a show stand: veltor -config config_quick.lua. The title gives way to the
-- introduction after one second instead of five.
TITLE_FRAMES = 30
