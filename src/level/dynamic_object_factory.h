#pragma once
// Loaded definitions kept as prototypes: the second object of a definition is cloned from the first
// instead of parsing its file again. One process-wide list sorted by definition name; a prototype
// lives while objects made from it do, or until the game services stop. The factory itself and the
// list files are members of DynamicObjectManager (dynamic_object_factory.cpp).

#include <string>
#include <vector>

class DynamicObject;

class PrototypeCache {
public:
    // A clone of the prototype of that lower-case name, linked to it; null when there is none.
    static DynamicObject* CloneByName(const std::string& name);
    // Stores a clone of the object as the prototype of its definition name (one user: the object)
    // and links the object to it.
    static void Add(DynamicObject* object);
    // One user fewer; the prototype is deleted with its last user. Nothing for null, for a
    // prototype the cache no longer holds, or while the cache is being cleared.
    static void Release(DynamicObject* prototype);
    // Deletes every prototype.
    static void ClearAll();

private:
    friend struct PrototypeCacheProbe;

    static std::vector<DynamicObject*>& List();
    static bool clearing;
};
