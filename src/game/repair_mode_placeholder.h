#pragma once
// Stand-in for the item-repair cursor mode until the script functions land: not 0 while the repair
// cursor is on.

extern int repairMode;
