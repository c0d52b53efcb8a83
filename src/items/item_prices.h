#pragma once
// Item prices and the rules of combining and repair. Stand-in until they land: the rules file is not read.

void LoadItemPriceRules(const char* path);
void FreeItemPriceRules();
