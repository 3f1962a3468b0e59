// Creating scene objects by type name.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "app/qrEngineObjectTypes.h"
#include "assets/qrAssetManager.h"
#include "core/qrXML.h"
#include "scene/objects/qrContainer.h"
#include "scene/qrObjectTypeRegistry.h"

namespace {

// A type registered by the test itself. IsA answers for its own name and passes other names to the
// base class, so the object also counts as what it derives from.
class Custom : public qrObject {
public:
    const char* GetTypeName() const override { return "Custom"; }
    bool IsA(std::string_view type) const override { return type == "Custom" || qrObject::IsA(type); }
};

TEST(ObjectTypeRegistry, EngineTypesCreateByExactName) {
    RegisterEngineObjectTypes();
    const auto& keys = qrObjectTypeRegistry::Instance().GetKeys();
    // The registry lasts as long as the program, and other tests register the engine types too.
    // Registering them again must not enter a name twice.
    EXPECT_EQ(std::count(keys.begin(), keys.end(), "Group"), 1);

    std::unique_ptr<qrObject> group(qrObjectTypeRegistry::Create("Group"));
    ASSERT_NE(group, nullptr);
    EXPECT_STREQ(group->GetTypeName(), "Group");
    EXPECT_TRUE(group->IsA("Group"));
    EXPECT_TRUE(group->IsA("Object"));
    EXPECT_FALSE(group->IsA("group"));
    EXPECT_EQ(group->GetParent(), nullptr);
    EXPECT_TRUE(group->GetName().empty());

    // A name that IsA accepts is not always one that can be created: "Object" is the base of the
    // group but has no entry. Case has to match, and the empty name gives null.
    for (const char* never : {"Object", "group", "", "Flipable", "TextBase"})
        EXPECT_EQ(qrObjectTypeRegistry::Create(never), nullptr) << never;
}

TEST(ObjectTypeRegistry, KnownNamesAreNotReplaced) {
    EXPECT_FALSE(qrObjectTypeRegistry::RegisterType<qrContainer>(""));
    // Expects to be the first to register this name in the program. The second attempt below is
    // refused, and creating by the name still gives the first class.
    EXPECT_TRUE(qrObjectTypeRegistry::RegisterType<Custom>("Custom"));
    EXPECT_FALSE(qrObjectTypeRegistry::RegisterType<qrContainer>("Custom"));
    std::unique_ptr<qrObject> custom(qrObjectTypeRegistry::Create("Custom"));
    ASSERT_NE(custom, nullptr);
    EXPECT_STREQ(custom->GetTypeName(), "Custom");
    EXPECT_TRUE(qrObjectTypeRegistry::IsRegistered("Custom"));
}

TEST(ObjectTypeRegistry, CatalogTemplatesBuildObjectsOfRegisteredTypes) {
    RegisterEngineObjectTypes();
    qrXML catalog;
    ASSERT_TRUE(catalog.Parse(R"(<Resources>
        <Group name="Frame" size="40,30"><Group name="inner"/></Group>
        <Widget name="Frame"/>
    </Resources>)"));
    qrAssetManager* assets = qrAssetManager::Instance();
    ASSERT_TRUE(assets->LoadCatalog(catalog, "", true, 0, 0));
    EXPECT_TRUE(assets->HasEntry("Group", "Frame", qrAssetManager::kAnyCatalog));
    EXPECT_FALSE(assets->HasEntry("Widget", "Frame", qrAssetManager::kAnyCatalog));

    // Template names are found whatever their case, unlike type names, and the object gets the
    // spelling of the catalog.
    std::unique_ptr<qrObject> frame(assets->CreateObject("Group", "frame"));
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetName(), "Frame");
    EXPECT_EQ(frame->GetSize(), (qrVector2{40, 30}));
    EXPECT_NE(frame->FindChild("inner"), nullptr);
    EXPECT_EQ(assets->CreateObject("Group", "missing"), nullptr);
    // Drops the shared manager so that the catalog does not reach other tests. The created object
    // is released after that, so it must not depend on the manager.
    qrAssetManager::Destroy();
}

} // namespace
