// Weak references and lifetime tokens: a reference reads null once its object is gone or has
// ended its token, copies are new objects, and serials never repeat.
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "core/qrWeakRef.h"

namespace {

struct Owned {
    qrLifetime lifetime;
    int value = 0;
    const qrLifetime& GetLifetime() const { return lifetime; }
};

TEST(WeakRefTest, ReadsNullOnceTheObjectIsGone) {
    auto object = std::make_unique<Owned>();
    qrWeakRef<Owned> ref(object.get());
    const qrWeakRef<Owned> copy = ref;
    EXPECT_EQ(ref.Get(), object.get());
    EXPECT_TRUE(copy);
    object.reset();
    EXPECT_EQ(ref.Get(), nullptr);
    EXPECT_EQ(copy.Get(), nullptr);
    EXPECT_FALSE(copy);
    EXPECT_TRUE(copy.WasSet());
}

TEST(WeakRefTest, EmptyAndEndedReferencesReadNull) {
    const qrWeakRef<Owned> empty;
    const qrWeakRef<Owned> fromNull(nullptr);
    EXPECT_EQ(empty.Get(), nullptr);
    EXPECT_FALSE(fromNull.WasSet());

    Owned object;
    qrWeakRef<Owned> ref(&object);
    object.lifetime.End();
    EXPECT_FALSE(object.lifetime.IsAlive());
    EXPECT_EQ(ref.Get(), nullptr);
    // A reference taken after the end never sees the object either.
    EXPECT_EQ(qrWeakRef<Owned>(&object).Get(), nullptr);
}

TEST(WeakRefTest, ACopiedObjectHasALifeOfItsOwn) {
    auto first = std::make_unique<Owned>();
    auto second = std::make_unique<Owned>(*first);
    EXPECT_NE(first->lifetime.GetSerial(), second->lifetime.GetSerial());
    qrWeakRef<Owned> toSecond(second.get());
    first.reset();
    EXPECT_EQ(toSecond.Get(), second.get());
    *second = Owned();
    EXPECT_EQ(toSecond.Get(), second.get());
}

TEST(WeakRefTest, SerialsAreNeverReused) {
    std::set<std::uint32_t> serials;
    for (int i = 0; i < 1000; ++i) {
        const Owned object; // each one at the same address, most likely
        EXPECT_NE(object.lifetime.GetSerial(), 0u);
        EXPECT_TRUE(serials.insert(object.lifetime.GetSerial()).second);
    }
}

} // namespace
