/*
 * Checks a registry that maps string keys to functions creating objects of a common base. The
 * tests register plain functions or a type, then create by key and tell the results apart by Id.
 * Create hands back a raw pointer that the caller owns, so each object made here goes straight
 * into a unique_ptr.
 */
#include <gtest/gtest.h>

#include <memory>

#include "core/qrFactoryRegistry.h"

namespace {

struct Base {
    // The objects are deleted through a Base pointer, which needs a virtual destructor.
    virtual ~Base() = default;
    virtual int Id() const = 0;
};
struct First : Base {
    int Id() const override { return 1; }
};
struct Second : Base {
    int Id() const override { return 2; }
};

Base* MakeFirst() {
    return new First;
}
Base* MakeSecond() {
    return new Second;
}

TEST(FactoryRegistry, RegisterReplaceAndCreate) {
    qrFactoryRegistry<Base> registry;
    EXPECT_TRUE(registry.Register("Audio", &MakeFirst, false));
    EXPECT_FALSE(registry.Register("Audio", &MakeSecond, false));
    EXPECT_EQ(std::unique_ptr<Base>(registry.Create("Audio"))->Id(), 1);
    EXPECT_TRUE(registry.Register("Audio", &MakeSecond, true));
    EXPECT_EQ(std::unique_ptr<Base>(registry.CreateTyped("Audio"))->Id(), 2);
    // The key list grows with each successful registration, so the replaced key is listed twice;
    // the refused attempt in between added nothing.
    EXPECT_EQ(registry.GetKeys(), (std::vector<std::string>{"Audio", "Audio"}));
}

TEST(FactoryRegistry, UnknownEmptyNullAndCase) {
    qrFactoryRegistry<Base> registry;
    EXPECT_FALSE(registry.Register("", &MakeFirst, true));
    EXPECT_EQ(registry.Create(""), nullptr);
    EXPECT_EQ(registry.Create("Missing"), nullptr);
    // A null function is accepted and takes the key. It then counts as registered and blocks a
    // later registration without replacement, yet Create returns null for it.
    EXPECT_TRUE(registry.Register("SystemFont", nullptr, false));
    EXPECT_TRUE(registry.IsRegistered("SystemFont"));
    EXPECT_FALSE(registry.Register("SystemFont", &MakeFirst, false));
    EXPECT_EQ(registry.Create("SystemFont"), nullptr);
    EXPECT_TRUE(registry.RegisterType<First>("Texture"));
    EXPECT_EQ(registry.Create("texture"), nullptr);
    EXPECT_EQ(std::unique_ptr<Base>(registry.Create("Texture"))->Id(), 1);
}

} // namespace
