#pragma once
// A list of pointers together with the object that owns it (named-flag sets and similar lists).
// All fields start zero; the creator stores the owner. The list does not delete its pointees.

#include "foundation/containers/dyn_array.h"

template <typename T = void>
struct OwnedList {
    DynArray<T*> items;  // automatic growth
    void* owner = nullptr;
};
