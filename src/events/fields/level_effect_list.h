#pragma once
// The shape every level list of a location shares (fields, missile generators, wall emitters): ids
// from 1 that are never given twice, the items newest first, and the visual pieces that passed this
// frame's view test. An item's own step can reach back into the list (a field's damage kills an
// actor whose death events add or remove fields): while a walk runs, additions wait for its end and
// removals only mark the item, which leaves the list when the walk is over.
//
// T provides: int32_t id; uint8_t removed; void LeaveList() (called once, when it is removed).

#include <cstddef>
#include <cstdint>
#include <vector>

class GameObject;
class Location;

template <class T>
class LevelEffectList {
public:
    explicit LevelEffectList(Location* owner = nullptr) : location(owner) {}
    ~LevelEffectList() { DeleteAll(); }
    LevelEffectList(const LevelEffectList&) = delete;
    LevelEffectList& operator=(const LevelEffectList&) = delete;

    // Gives the item the next id and puts it first; during a walk it joins when the walk ends.
    void Insert(T* item) {
        item->id = ++nextId;
        if (walking > 0) arriving.push_back(item);
        else items.insert(items.begin(), item);
    }

    // Calls step for every item from the last (oldest) to the first; an item that answers false,
    // or that was removed meanwhile, is deleted afterwards, keeping the order of the rest.
    template <class Step>
    void Walk(Step step) {
        ++walking;
        for (size_t i = items.size(); i-- > 0;) {
            T* item = items[i];
            if (item->removed) continue;
            if (!step(item)) Remove(item);
        }
        --walking;
        if (walking == 0) Settle();
    }

    // Removes every item the predicate accepts.
    template <class Pred>
    void RemoveIf(Pred pred) {
        for (T* item : items)
            if (!item->removed && pred(item)) Remove(item);
        for (T* item : arriving)
            if (!item->removed && pred(item)) Remove(item);
        if (walking == 0) Settle();
    }

    // Calls visit for every item that is not removed, from the first to the last, then for those
    // waiting for the walk to end.
    template <class Visit>
    void ForEach(Visit visit) const {
        for (T* item : items)
            if (!item->removed) visit(item);
        for (T* item : arriving)
            if (!item->removed) visit(item);
    }

    // Deletes every item and empties both arrays; the ids go on. During a walk the items are only
    // removed, and deleted when it ends.
    void DeleteAll() {
        if (walking > 0) {
            RemoveIf([](T*) { return true; });
            return;
        }
        for (T* item : items) delete item;
        for (T* item : arriving) delete item;
        items.clear();
        arriving.clear();
        visibleVisuals.clear();
    }

    int32_t nextId = 0;  // the last id given
    Location* location = nullptr;
    std::vector<T*> items;                   // owned; newest first
    std::vector<GameObject*> visibleVisuals;  // pieces that passed this frame's view test; not owned

private:
    void Remove(T* item) {
        item->removed = 1;
        item->LeaveList();
    }
    // Deletes the removed items, then lets in those added during the walk, newest first.
    void Settle() {
        size_t kept = 0;
        for (T* item : items) {
            if (item->removed) delete item;
            else items[kept++] = item;
        }
        items.resize(kept);
        for (T* item : arriving) {
            if (item->removed) delete item;
            else items.insert(items.begin(), item);
        }
        arriving.clear();
    }

    int walking = 0;
    std::vector<T*> arriving;  // added during a walk, oldest first; owned
};
