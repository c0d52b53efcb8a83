#include "foundation/containers/weak_ref.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

struct Thing : Referable {
    virtual ~Thing() = default;
    int value = 0;
};
struct Derived : Thing {};

TEST(WeakRefTest, EveryReferenceReadsNullOnceItsObjectIsDeleted) {
    auto thing = std::make_unique<Thing>();
    thing->value = 7;
    WeakRef<Thing> a = thing.get();
    WeakRef<Thing> b = a;
    WeakRef<Thing> c;
    c = b;
    EXPECT_EQ(a->value, 7);
    EXPECT_TRUE(c == thing.get());
    thing.reset();
    EXPECT_EQ(a.Get(), nullptr);
    EXPECT_EQ(b.Get(), nullptr);
    EXPECT_FALSE(c);
    // A dead reference copied or reassigned stays null and holds nothing.
    WeakRef<Thing> d = a;
    EXPECT_EQ(d.Get(), nullptr);
    a = nullptr;
    EXPECT_EQ(a.Get(), nullptr);
}

TEST(WeakRefTest, ReferencesOutliveOrPrecedeTheirObjectInAnyOrder) {
    // References dropped before the object, the object before the references, and references
    // moved from one object to another: the sanitizer build sees any anchor freed twice or leaked.
    auto first = std::make_unique<Thing>();
    auto second = std::make_unique<Thing>();
    {
        WeakRef<Thing> r = first.get();
        r = second.get();
        EXPECT_EQ(r.Get(), second.get());
    }
    std::vector<WeakRef<Thing>> refs(3, WeakRef<Thing>(first.get()));
    second.reset();
    first.reset();
    for (auto& r : refs) EXPECT_EQ(r.Get(), nullptr);
    refs.clear();
}

TEST(WeakRefTest, ACopiedObjectIsNotReachedThroughTheOriginalsReferences) {
    Thing original;
    WeakRef<Thing> r = &original;
    {
        Thing copy = original;
        WeakRef<Thing> toCopy = &copy;
        EXPECT_EQ(r.Get(), &original);
    }
    EXPECT_EQ(r.Get(), &original);
}

TEST(WeakRefTest, AReferenceToABaseFollowsADerivedObject) {
    auto derived = std::make_unique<Derived>();
    WeakRef<Derived> exact = derived.get();
    WeakRef<Thing> base = exact;
    EXPECT_EQ(base.Get(), derived.get());
    derived.reset();
    EXPECT_EQ(base.Get(), nullptr);
}

}  // namespace
