/*
 * Checks how named sockets, built from the Binding children of an XML element, write float values
 * into their owner's members. LoadBindings gets each socket from the owner's CreateSocket,
 * FindSocket looks one up by name, and SetValue converts the float to the member's kind and calls
 * OnSocketChanged if the socket was made to notify. Reloading the bindings or destroying the owner
 * destroys the sockets, and their observers are told.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "core/qrAttributeSocket.h"
#include "core/qrAttributeSocketOwner.h"
#include "core/qrXML.h"

namespace {

// A small owner with one member of each kind.
class Owner : public qrAttributeSocketOwner {
public:
    float left = 0;
    float width = 0;
    std::int32_t count = 0;
    std::uint32_t flags = 0;
    int changes = 0;

    // Only size.width passes true as the last argument, so it alone reports its writes. A null
    // result makes LoadBindings drop that binding.
    qrAttributeSocket* CreateSocket(const std::string& name, const std::string& attribute) override {
        if (attribute == "position.left")
            return new qrAttributeSocket(this, name, &left, qrAttributeSocket::kFloat, false);
        if (attribute == "size.width")
            return new qrAttributeSocket(this, name, &width, qrAttributeSocket::kFloat, true);
        if (attribute == "count")
            return new qrAttributeSocket(this, name, &count, qrAttributeSocket::kInt32, false);
        if (attribute == "flags")
            return new qrAttributeSocket(this, name, &flags, qrAttributeSocket::kUInt32, false);
        return nullptr;
    }
    void OnSocketChanged(qrAttributeSocket*, float) override { ++changes; }
};

struct Watcher : qrObserver<qrAttributeSocket> {
    int destroyed = 0;
    void OnSocketDestroyed() override { ++destroyed; }
};

qrXML Bindings(const std::string& children) {
    qrXML xml;
    // EXPECT is needed here because gtest's ASSERT macros return without a value, which won't
    // compile in a function returning qrXML.
    EXPECT_TRUE(xml.Parse("<Object>" + children + "</Object>"));
    return xml;
}

TEST(AttributeSocket, WritesEachKindAndNotifiesOnlyWhenAsked) {
    Owner owner;
    qrXML xml = Bindings(
        "<Binding name=\"x\" attribute=\"position.left\"/><Binding name=\"w\" attribute=\"size.width\"/>"
        "<Binding name=\"n\" attribute=\"count\"/><Binding name=\"f\" attribute=\"flags\"/>");
    ASSERT_TRUE(owner.LoadBindings(&xml));
    EXPECT_EQ(xml.GetName(), "Object");
    ASSERT_TRUE(owner.FindSocket("x")->SetValue(12.5f));
    EXPECT_FLOAT_EQ(owner.left, 12.5f);
    EXPECT_EQ(owner.changes, 0);
    owner.FindSocket("w")->SetValue(40);
    EXPECT_EQ(owner.changes, 1);
    // Conversion cuts toward zero, so -3.9 becomes -3 and not -4.
    owner.FindSocket("n")->SetValue(-3.9f);
    EXPECT_EQ(owner.count, -3);
    owner.FindSocket("f")->SetValue(4294967295.0f);
    EXPECT_EQ(owner.flags, 0u); // 4294967296 after float rounding: low 32 bits
    // This value is exact as a float but above the signed 32-bit maximum, so it would be lost if
    // the conversion went through a signed int.
    owner.FindSocket("f")->SetValue(3000000000.0f);
    EXPECT_EQ(owner.flags, 3000000000u);
    EXPECT_EQ(owner.FindSocket("missing"), nullptr);

    // A socket with no target, or with a kind it doesn't know, refuses the write and returns
    // false.
    qrAttributeSocket inert(&owner, "none", nullptr, qrAttributeSocket::kFloat, true);
    EXPECT_FALSE(inert.SetValue(1));
    qrAttributeSocket oddKind(&owner, "odd", &owner.left, 9, true);
    EXPECT_FALSE(oddKind.SetValue(1));
}

TEST(AttributeSocket, LaterDuplicatesWinUnknownAttributesAreDroppedAndSavingSorts) {
    Owner owner;
    qrXML xml =
        Bindings("<Binding name=\"z\" attribute=\"position.left\"/><Binding name=\"a\" attribute=\"nope\"/>"
                 "<Binding name=\"z\" attribute=\"size.width\"/><Binding name=\"b\" attribute=\"count\"/>"
                 "<Binding name=\"\" attribute=\"count\"/>");
    // Loading still succeeds although two bindings are dropped: "a" for its unknown attribute and
    // one for its empty name.
    ASSERT_TRUE(owner.LoadBindings(&xml));
    owner.FindSocket("z")->SetValue(5);
    EXPECT_FLOAT_EQ(owner.width, 5);
    // The first "z" socket was replaced, so the write reached width alone.
    EXPECT_FLOAT_EQ(owner.left, 0);

    qrXML out("Object");
    ASSERT_TRUE(owner.SaveBindings(&out));
    EXPECT_EQ(out.ToString(), "<Object>\n\t<Binding name=\"b\" attribute=\"count\"/>\n"
                              "\t<Binding name=\"z\" attribute=\"size.width\"/>\n</Object>\n");
    EXPECT_FALSE(owner.LoadBindings(nullptr));
}

TEST(AttributeSocket, ObserversHearOfEveryDestroyedSocket) {
    // Declared outside the block so that it outlives the owner, whose destruction still calls it.
    Watcher watcher;
    {
        Owner owner;
        qrXML xml = Bindings("<Binding name=\"x\" attribute=\"position.left\"/>");
        owner.LoadBindings(&xml);
        owner.FindSocket("x")->AddObserver(&watcher);
        // Reloading replaces the socket: its observer hears it is gone.
        owner.LoadBindings(&xml);
        EXPECT_EQ(watcher.destroyed, 1);
        owner.FindSocket("x")->AddObserver(&watcher);
    }
    EXPECT_EQ(watcher.destroyed, 2);
}

} // namespace
