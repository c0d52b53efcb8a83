#pragma once
// Stand-in for the object sides until the characters subsystem lands: the side table and its names.

#include <cstdint>

// The mask of a side-table entry (17 entries); 0 outside the table.
uint32_t ObjectSideByIndex(int index);
// The mask of one side name (case-sensitive); 0 for a name it does not know.
uint32_t ObjectSideFromName(const char* name);
// The names of the mask's side bits separated by blanks into buffer (131 bytes at least); null
// when the mask is below 0x10000 or no name was written.
char* ObjectSideToText(char* buffer, uint32_t mask);
