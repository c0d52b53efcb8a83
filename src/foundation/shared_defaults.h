#pragma once
// The default bodies that many virtual operations of the object, effect, widget and behaviour
// families fall back on: do nothing, or answer false. Each class names which one it uses.

inline void SharedEmptyVirtual() {}

template <typename A>
inline void SharedEmptyVirtual1(A&&) {}

template <typename A, typename B>
inline void SharedEmptyVirtual2(A&&, B&&) {}

template <typename A>
inline bool SharedFalseVirtual1(A&&) {
    return false;
}

// A plain function that does nothing; the frame tick and editor code call it.
inline void NoOp() {}
