#pragma once
// The one way an object keeps a pointer to something another object owns and may delete (a current,
// selected, target or owner object, a master, a view's actor, an effect instance, a widget): the
// pointee derives from Referable, the keeper holds a WeakRef, and the pointee's destructor makes
// every WeakRef to it read null. A keeper then acts as it does for "none".
//
// The pointee holds one small anchor, made at the first reference and shared by all references to
// it; the anchor outlives the pointee while references remain. The count is not atomic: game objects,
// widgets and locations live on the main thread only.

#include <cstdint>
#include <type_traits>

class Referable {
public:
    Referable() = default;
    // A copy is another object: references to the original do not follow it.
    Referable(const Referable&) noexcept {}
    Referable& operator=(const Referable&) noexcept { return *this; }

protected:
    ~Referable() { DropReferences(); }
    // Makes every reference read null now; for a destructor that calls out before its bases go.
    void DropReferences() {
        if (!anchor) return;
        anchor->alive = false;
        if (anchor->refs == 0) FreeAnchor(anchor);
        anchor = nullptr;
    }

private:
    template <typename T>
    friend class WeakRef;
    struct Anchor {
        bool alive = true;
        uint32_t refs = 0;  // WeakRefs holding this anchor
    };
    Anchor* Acquire() const {
        if (!anchor) anchor = new Anchor;
        ++anchor->refs;
        return anchor;
    }
    static void Release(Anchor* a) {
        if (a && --a->refs == 0 && !a->alive) FreeAnchor(a);
    }
    // Out of line: inlined, the compiler's use-after-free analysis cannot see that an anchor with
    // references left is never freed, and warns at every reference.
    static void FreeAnchor(Anchor* a);
    mutable Anchor* anchor = nullptr;
};

template <typename T>
class WeakRef {
public:
    WeakRef() = default;
    WeakRef(std::nullptr_t) {}
    WeakRef(T* p) { Set(p); }
    WeakRef(const WeakRef& other) : address(other.address), anchor(other.anchor) {
        if (anchor) ++anchor->refs;
    }
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    WeakRef(const WeakRef<U>& other) {
        Set(other.Get());
    }
    WeakRef& operator=(const WeakRef& other) {
        if (this != &other) Set(other.Get());
        return *this;
    }
    WeakRef& operator=(T* p) {
        Set(p);
        return *this;
    }
    WeakRef& operator=(std::nullptr_t) {
        Reset();
        return *this;
    }
    ~WeakRef() { Referable::Release(anchor); }

    // Null once the object has gone.
    T* Get() const {
        if (!anchor || !anchor->alive) return nullptr;
        uintptr_t value = address;
        __asm__("" : "+r"(value));  // see address
        return reinterpret_cast<T*>(value);
    }
    operator T*() const { return Get(); }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    void Reset() {
        Referable::Release(anchor);
        anchor = nullptr;
        address = 0;
    }

private:
    void Set(T* p) {
        if (p == Get() && (p || !anchor)) return;
        Referable::Anchor* next = nullptr;
        if (p) next = static_cast<const Referable*>(p)->Acquire();
        Referable::Release(anchor);
        anchor = next;
        address = reinterpret_cast<uintptr_t>(p);
    }
    // Kept as a number, passed through an empty asm on the way out: the compiler's use-after-free
    // analysis would otherwise flag reading a pointer to an object it saw deleted, although a dead
    // anchor never lets it out.
    uintptr_t address = 0;
    Referable::Anchor* anchor = nullptr;
};
