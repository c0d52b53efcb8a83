-- A configuration for a show stand: veltor -config config_quick.lua. The title gives way to the
-- introduction after one second instead of five.
TITLE_FRAMES = 30
-- The texts of the show stand: a key with a variant for the ident "show" (menu.quickPlay.show in
-- data\local\strings.txt) is read in place of the plain one.
SetIdent("show", 1)
