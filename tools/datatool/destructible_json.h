#pragma once
// The keys a destructible object adds to `datatool dynobj`'s JSON object.

#include <string>

class DestructibleObject;

// Appends ,"hp":[hitPoints,maxHitPoints],"character":SIDE_BITS,"removeTime":[fade,delay]|null,
// "drops":[item paths of the extra drops] to out, ready to stand before the object's closing brace.
// removeTime is null when the object never goes away after dying.
void DescribeDestructibleJson(DestructibleObject& object, std::string& out);
