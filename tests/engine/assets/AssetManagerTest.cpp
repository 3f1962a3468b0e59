// The asset manager without a device: catalog keys and the version rule, loading on first use
// and retry after a failure, use counts and the purge, generated textures, the reload order,
// the external provider, the scene hooks and reports. Assets here are probes that count their
// instances, so every test also shows that nothing is leaked or deleted twice.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AssetTestSupport.h"
#include "assets/qrAudio.h"
#include "assets/qrTexture.h"

namespace {

// Drives the asset manager with probe assets that report to one shared record how many of them are
// alive, which loads should fail and in what order they were reloaded. A test fills the catalog
// from XML text or adds probes directly, then asks the manager for assets, counts uses, purges or
// reloads. The record is reset before each test. After the base fixture's teardown no probe may be
// left alive, so a leak shows up as a positive count and a double deletion as a negative one.
struct ProbeLog {
    int alive = 0;
    // How many of the coming loads are to fail; each failed load takes one off, so a value of 1
    // fails once and then lets the retry succeed.
    int failingLoads = 0;
    std::vector<std::string> reloads;
};
ProbeLog probes;

class Probe : public qrResource {
public:
    // The type is free to choose so that a probe can pass for a texture in the reload test.
    // Loading replaces the name given here with the one in the XML.
    explicit Probe(std::string type, std::string name = "") : type_(std::move(type)) {
        name_ = std::move(name);
        ++probes.alive;
    }
    ~Probe() override { --probes.alive; }
    std::string GetTypeName() const override { return type_; }
    bool Load(qrXML* cursor) override {
        name_ = cursor->ReadString("name", "");
        if (probes.failingLoads == 0) return true;
        --probes.failingLoads;
        return false;
    }
    bool Save(qrXML*) override { return true; }
    bool Reload() override {
        probes.reloads.push_back(type_ + ":" + name_);
        return true;
    }

private:
    std::string type_;
};

// The creator registered for the type. It hands over a bare new object, which the manager deletes
// when the load fails.
qrResource* CreateProbe() {
    return new Probe("Probe");
}

class AssetManager : public test::AssetFixture {
protected:
    void SetUp() override {
        AssetFixture::SetUp();
        RegisterAssetType("Probe", &CreateProbe, false);
        // Registered without a creator: the catalog accepts such entries, but no asset can be made
        // from them.
        RegisterAssetType("SystemFont", nullptr, false);
        probes = ProbeLog{};
    }
    // The base teardown has to come first, since assets still in the manager's cache count as
    // alive until it has run.
    void TearDown() override {
        AssetFixture::TearDown();
        EXPECT_EQ(probes.alive, 0);
    }
};

TEST_F(AssetManager, CatalogKeysIgnoreTheCaseOfTheNameButListsMatchTheTypeExactly) {
    test::LoadCatalogText(R"(<Resources>
        <Probe name="Hero"/><Texture name="Sky" src="sky.png"/><Unknown name="Hero"/><Probe name="hero" version="2"/>
        </Resources>)");
    qrAssetManager* manager = Manager();
    EXPECT_TRUE(manager->HasEntry("probe", "HERO", 0));
    EXPECT_TRUE(manager->HasEntry("PROBE", "hero", qrAssetManager::kAnyCatalog));
    EXPECT_FALSE(manager->HasEntry("Probe", "Hero", 1));
    // The type was never registered, so its element was passed over when the catalog was loaded.
    EXPECT_FALSE(manager->HasEntry("Unknown", "Hero", qrAssetManager::kAnyCatalog));
    // The two spellings share one entry; the higher version replaced the first.
    const qrAssetEntry& entry = manager->GetEntry("Probe", "Hero", 0);
    EXPECT_TRUE(entry.valid);
    EXPECT_EQ(entry.name, "hero");
    EXPECT_EQ(entry.version, 2.0f);
    EXPECT_EQ(entry.definition.GetName(), "Probe");
    // A lookup that finds nothing still returns an entry, so callers must test its valid flag
    // before using the rest.
    EXPECT_FALSE(manager->GetEntry("Probe", "Villain", 3).valid);

    std::vector<std::string> names;
    // Listing compares the type with its case, so "texture" finds nothing although the same
    // spelling would do in HasEntry.
    manager->ListNamesOfType("texture", names);
    EXPECT_TRUE(names.empty());
    manager->ListNamesOfType("Texture", names);
    EXPECT_EQ(names, std::vector<std::string>{"Sky"});
    std::vector<std::string> types;
    manager->ListTypesOfName("hero", types);
    EXPECT_EQ(types, std::vector<std::string>{"Probe"});
}

// Only a strictly higher version replaces an entry, so on a tie the one loaded first stays. A
// missing version ties with another missing one and loses to 0.1.
TEST_F(AssetManager, HigherVersionReplacesEqualOrLowerIsIgnored) {
    struct Case {
        const char* first;
        const char* second;
        const char* kept;
    };
    const Case cases[] = {
        {R"(version="1")", R"(version="2")", "second"},
        {R"(version="2")", R"(version="1")", "first"},
        {R"(version="1.5")", R"(version="1.5")", "first"},
        {"", "", "first"},
        {"", R"(version="0.1")", "second"},
    };
    for (const Case& c : cases) {
        // Each case starts from a new manager, as the entry kept by the case before would
        // otherwise compete with this one. The two names differ in case on purpose, to land on the
        // same key.
        qrAssetManager::Destroy();
        test::LoadCatalogText(std::string("<R><Probe name='p' filter='first' ") + c.first + "/></R>");
        test::LoadCatalogText(std::string("<R><Probe name='P' filter='second' ") + c.second + "/></R>");
        EXPECT_EQ(Manager()->GetEntry("Probe", "p", 0).filter, c.kept) << c.first << " then " << c.second;
    }
}

TEST_F(AssetManager, LoadCatalogModesAndGroups) {
    qrXML cursor;
    ASSERT_TRUE(
        cursor.Parse("<Probe name='single' version='3' filter='f'><Meta class='Voice' author='a'/></Probe>"));
    // With false as the third argument the element under the cursor is itself the entry; with true
    // its children are the entries.
    EXPECT_TRUE(Manager()->LoadCatalog(cursor, "content.vyp", false, 1, 1));
    EXPECT_EQ(cursor.GetName(), "Probe"); // single mode leaves the cursor where it was
    const qrAssetEntry& entry = Manager()->GetEntry("Probe", "single", 1);
    ASSERT_TRUE(entry.valid);
    EXPECT_EQ(entry.source, "content.vyp");
    EXPECT_EQ(entry.origin, 1);
    EXPECT_EQ(entry.filter, "f");
    EXPECT_TRUE(entry.meta.present);
    // The class is put in lower case on loading, "Voice" becoming "voice", and is saved that way.
    EXPECT_EQ(entry.meta.className, "voice");
    EXPECT_EQ(entry.meta.author, "a");
    EXPECT_TRUE(Manager()->HasEntry("Probe", "single", qrAssetManager::kAnyCatalog));
    qrXML written("Probe");
    qrAssetMetaInfo meta = entry.meta;
    meta.Save(&written);
    ASSERT_TRUE(written.EnterChild("Meta"));
    EXPECT_EQ(written.ReadString("class", ""), "voice");
    EXPECT_EQ(written.ReadString("author", ""), "a");
    // The thumbnail attribute is written even though the loaded element had none.
    EXPECT_TRUE(written.HasAttribute("thumbnail"));

    qrXML empty;
    ASSERT_TRUE(empty.Parse("<Resources/>"));
    EXPECT_FALSE(Manager()->LoadCatalog(empty, "", true, 0, 0));
    qrXML list;
    ASSERT_TRUE(list.Parse("<Resources><Probe name='two'/></Resources>"));
    // A true result does not prove that anything was stored: with 2 as the last argument the call
    // succeeds but leaves no entry in any catalog. The same cursor then serves for a second load,
    // because list mode also leaves it where it was.
    EXPECT_TRUE(Manager()->LoadCatalog(list, "", true, 0, 2));
    EXPECT_FALSE(Manager()->HasEntry("Probe", "two", qrAssetManager::kAnyCatalog));
    EXPECT_TRUE(Manager()->LoadCatalog(list, "", true, 0, 0));
    EXPECT_EQ(list.GetName(), "Resources");
}

TEST_F(AssetManager, AssetsAreSharedLoadedOnceAndRetriedAfterAFailure) {
    test::LoadCatalogText("<R><Probe name='Hero'/><Probe name='Shy'/></R>");
    qrAssetManager* manager = Manager();
    qrResource* hero = manager->GetAsset("Probe", "Hero");
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(manager->GetAsset("probe", "hERO"), hero);
    EXPECT_EQ(manager->FindLoaded("PROBE", "hero"), hero);
    EXPECT_EQ(probes.alive, 1);

    // One load is set to fail. The failure must not be remembered, or the second request for the
    // same asset would return null as well.
    probes.failingLoads = 1;
    EXPECT_EQ(manager->GetAsset("Probe", "Shy"), nullptr);
    EXPECT_EQ(probes.alive, 1); // the failed one was deleted
    qrResource* shy = manager->GetAsset("Probe", "Shy");
    EXPECT_NE(shy, nullptr);
    EXPECT_EQ(manager->GetLoadedCount(), 2u);

    EXPECT_EQ(manager->GetAsset("", "Hero"), nullptr);
    EXPECT_EQ(manager->GetAsset("Probe", "Nobody"), nullptr);
    EXPECT_EQ(manager->GetAsset("Unknown", "Hero"), nullptr);
}

TEST_F(AssetManager, NullTextureAndTypesWithoutCreator) {
    test::LoadCatalogText("<R><SystemFont name='Serif'/></R>");
    qrAssetManager* manager = Manager();
    qrTexture* null = qrAssetManager::GetNullTexture();
    // The null texture is found under its name in any case without a catalog entry, and it is kept
    // outside the cache, so the loaded count stays at 0.
    EXPECT_EQ(null->GetName(), "null");
    EXPECT_EQ(manager->GetAsset("Texture", "null"), null);
    EXPECT_EQ(manager->GetAsset("TEXTURE", "Null"), null);
    EXPECT_EQ(null->GetD3DTexture(), nullptr);
    EXPECT_EQ(manager->GetLoadedCount(), 0u);

    EXPECT_TRUE(manager->HasEntry("SystemFont", "Serif", qrAssetManager::kAnyCatalog));
    EXPECT_EQ(manager->GetAsset("SystemFont", "Serif"), nullptr);
    // Being registered and being creatable are separate things: callers must expect null even for
    // a known type.
    EXPECT_TRUE(IsAssetTypeRegistered("SystemFont"));
    EXPECT_EQ(CreateAssetByType("SystemFont"), nullptr);
}

TEST_F(AssetManager, UseCountsStopAtZeroAndThePurgeTakesOnlyAssetsThatLostTheirUsers) {
    test::LoadCatalogText("<R><Probe name='Used'/><Probe name='Dropped'/><Probe name='Never'/></R>");
    qrAssetManager* manager = Manager();
    qrResource* used = manager->GetAsset("Probe", "Used");
    qrResource* dropped = manager->GetAsset("Probe", "Dropped");
    qrResource* never = manager->GetAsset("Probe", "Never");
    manager->AddRef(used);
    manager->AddRef(dropped);
    manager->AddRef(dropped);
    // Two uses and three releases: the count goes 2, 1, 0 and then stays at 0 instead of sinking
    // to -1, which would mean an asset that was never counted.
    for (int i = 0; i < 3; ++i)
        manager->ReleaseRef(dropped);
    EXPECT_EQ(manager->GetUseCount(dropped), 0);
    manager->ReleaseRef(never); // uncounted: left alone
    manager->ReleaseRef(nullptr);
    manager->AddRef(nullptr);
    EXPECT_EQ(manager->GetUseCount(never), -1);

    test::LogCapture log;
    // The second pass must find nothing left to do, so exactly one message is expected from the
    // two.
    for (int pass = 0; pass < 2; ++pass)
        manager->PurgeUnused();
    ASSERT_EQ(log.messages.size(), 1u);
    EXPECT_EQ(log.messages[0].first, "Deleting unused asset from video memory (probe.dropped)");
    EXPECT_EQ(log.messages[0].second, qrDebug::kVerbose);
    EXPECT_EQ(manager->FindLoaded("Probe", "Dropped"), nullptr);
    EXPECT_EQ(manager->FindLoaded("Probe", "Used"), used);
    EXPECT_EQ(manager->FindLoaded("Probe", "Never"), never);
    // The object is gone by now, so the pointer may serve only as a key for the lookup and must
    // not be followed.
    EXPECT_EQ(manager->GetUseCount(dropped), -1);
    EXPECT_EQ(probes.alive, 2);
    // A purged asset is made again on the next request.
    EXPECT_NE(manager->GetAsset("Probe", "Dropped"), nullptr);
}

TEST_F(AssetManager, DeletedAssetsTakeTheirUseCountsWithThem) {
    qrAssetManager* manager = Manager();
    auto* first = new Probe("Probe", "x");
    manager->AddLoaded("x", first);
    manager->AddRef(first);
    auto* second = new Probe("Probe", "x");
    EXPECT_EQ(manager->AddLoaded("X", second), second); // replaces and deletes the first
    EXPECT_EQ(probes.alive, 1);
    EXPECT_EQ(manager->GetUseCount(first), -1);
    EXPECT_EQ(manager->AddLoaded("x", second), second); // the same object again stays
    EXPECT_EQ(manager->AddLoaded("x", nullptr), nullptr);

    manager->AddRef(second);
    // Clearing deletes assets even while they are in use, together with their counts, so a pointer
    // kept by a user dangles afterwards.
    manager->Clear();
    EXPECT_EQ(probes.alive, 0);
    EXPECT_EQ(manager->GetUseCount(second), -1);
    // A new asset is uncounted even if it reuses an address: the purge leaves it alone.
    auto* third = new Probe("Probe", "y");
    manager->AddLoaded("y", third);
    manager->PurgeUnused();
    EXPECT_EQ(manager->FindLoaded("Probe", "y"), third);
}

// Counts the manager's change notices. It lives on the stack of the test, so it has to be removed
// as an observer before the test ends.
class ChangeCounter : public qrObserver<qrAssetManager> {
public:
    void OnAssetsChanged() override { ++changes; }
    int changes = 0;
};

TEST_F(AssetManager, GeneratedTexturesKeepTheirFirstObjectUnderAKey) {
    qrAssetManager* manager = Manager();
    ChangeCounter counter;
    manager->AddObserver(&counter);
    auto* first = new qrTexture();
    auto* second = new qrTexture();
    EXPECT_EQ(manager->AddGeneratedTexture("GameStateThumbnail#1", first), first);
    EXPECT_EQ(manager->AddGeneratedTexture("GameStateThumbnail#1", second), first); // second deleted
    EXPECT_EQ(manager->AddGeneratedTexture("GameStateThumbnail#1", first), first);
    EXPECT_EQ(manager->AddGeneratedTexture("x", nullptr), nullptr);
    // Three of the four calls send a notice although only one texture is stored, so a notice does
    // not mean that something new was added.
    EXPECT_EQ(counter.changes, 3);
    EXPECT_EQ(manager->FindGeneratedTexture("GameStateThumbnail#1"), first);
    // Generated textures have keys that respect case and a store of their own, which is why the
    // search of loaded assets below does not find them either.
    EXPECT_EQ(manager->FindGeneratedTexture("gamestatethumbnail#1"), nullptr);
    EXPECT_EQ(manager->FindLoaded("Texture", "GameStateThumbnail#1"), nullptr);
    manager->AddRef(first);
    // A use taken and released brings the count to zero, which would let the next purge delete an
    // ordinary loaded asset.
    manager->ReleaseRef(first);
    manager->PurgeUnused(); // never purged
    EXPECT_EQ(manager->FindGeneratedTexture("GameStateThumbnail#1"), first);
    manager->ClearGeneratedTextures();
    EXPECT_EQ(counter.changes, 4);
    EXPECT_EQ(manager->FindGeneratedTexture("GameStateThumbnail#1"), nullptr);
    manager->RemoveObserver(&counter);
}

TEST_F(AssetManager, ReloadAllReloadsTexturesFirstAndDropsGeneratedTextures) {
    qrAssetManager* manager = Manager();
    // Added out of order, with two probes posing as textures, so that the result shows the
    // sorting: textures come first, then the other type, each group by name. The generated texture
    // is not among the 4 in the message.
    manager->AddLoaded("b", new Probe("Probe", "b"));
    manager->AddLoaded("a", new Probe("Probe", "a"));
    manager->AddLoaded("z", new Probe("Texture", "z"));
    manager->AddLoaded("c", new Probe("Texture", "c"));
    manager->AddGeneratedTexture("thumb", new qrTexture());
    test::LogCapture log;
    manager->ReloadAll();
    EXPECT_TRUE(log.Contains("Reloading (4) assets"));
    EXPECT_EQ(probes.reloads, (std::vector<std::string>{"Texture:c", "Texture:z", "Probe:a", "Probe:b"}));
    EXPECT_EQ(manager->FindGeneratedTexture("thumb"), nullptr);
}

TEST_F(AssetManager, ProviderIsOwnedAndAskedByName) {
    qrAssetManager* manager = Manager();
    int alive = 0;
    auto* provider = new test::MemoryProvider(&alive);
    provider->assets["Hero"] = "bytes";
    // Without a provider the question is simply answered with no.
    EXPECT_FALSE(manager->HasExternalAsset("Hero"));
    manager->SetExternalProvider(provider);
    EXPECT_EQ(manager->GetExternalProvider(), provider);
    EXPECT_TRUE(manager->HasExternalAsset("Hero"));
    EXPECT_FALSE(manager->HasExternalAsset("hero"));
    // Setting a new provider deletes the old one, so the count of live providers returns to 1;
    // destroying the manager deletes the last.
    manager->SetExternalProvider(new test::MemoryProvider(&alive));
    EXPECT_EQ(alive, 1);
    qrAssetManager::Destroy();
    EXPECT_EQ(alive, 0);
}

TEST_F(AssetManager, SceneHooksAdmitObjectTemplatesAndBuildObjects) {
    test::LoadCatalogText("<R><Button name='Ok'/></R>");
    // No hook knows the type yet, so the catalog leaves the button out. The text is loaded again
    // below once the hook is set, since an element passed over is not kept for later.
    EXPECT_FALSE(Manager()->HasEntry("Button", "Ok", 0));
    EXPECT_EQ(Manager()->CreateButton("Ok"), nullptr);

    // Serves only as a unique address to recognise the result by; there is no real object behind
    // it, so nothing may follow the pointer.
    static char madeObject;
    std::string seen;
    AssetSceneHooks().isObjectTypeRegistered = [](const std::string& type) { return type == "Button"; };
    // The hook holds a reference to a local string, so it may be called only while this test runs.
    AssetSceneHooks().createObject = [&seen](const std::string& type, qrXML* definition) {
        seen = type + ":" + definition->ReadString("name", "");
        return reinterpret_cast<qrObject*>(&madeObject);
    };
    test::LoadCatalogText("<R><Button name='Ok' caption='Fine'/><Menu name='Main'/></R>");
    EXPECT_TRUE(Manager()->HasEntry("Button", "ok", 0));
    EXPECT_FALSE(Manager()->HasEntry("Menu", "Main", 0));
    // The template is found in any case, but the hook receives its definition, whose name is
    // spelled as in the catalog.
    EXPECT_EQ(Manager()->CreateButton("OK"), reinterpret_cast<qrObject*>(&madeObject));
    EXPECT_EQ(seen, "Button:Ok");
    EXPECT_EQ(Manager()->CreateObject("Button", "Cancel"), nullptr);
    EXPECT_EQ(Manager()->GetAsset("Button", "Ok"), nullptr); // a template is not an asset
}

TEST_F(AssetManager, InspectDescribesTheCache) {
    qrAssetManager* manager = Manager();
    auto* texture = new qrTexture("Sky");
    manager->AddLoaded("Sky", texture);
    qrXML report("Report");
    manager->Inspect(&report);
    // The cursor is back on the element it was given, so the caller can go on writing there; the
    // report hangs below it as AssetManager, Cache and one element named after the asset's type.
    EXPECT_EQ(report.GetName(), "Report");
    ASSERT_TRUE(report.EnterChild("AssetManager"));
    ASSERT_TRUE(report.EnterChild("Cache"));
    ASSERT_TRUE(report.EnterChild("Texture"));
    EXPECT_EQ(report.ReadString("Name", ""), "Sky");
    // The texture was made by hand and has no picture, so all its sizes are zero, yet each is
    // still written.
    EXPECT_EQ(report.ReadString("Size", ""), "0,0");
    EXPECT_EQ(report.ReadString("ActualSize", ""), "0,0");
    EXPECT_EQ(report.ReadString("CustomSize", ""), "0,0");
    EXPECT_TRUE(report.HasAttribute("Source"));
}

TEST_F(AssetManager, AudioAssetKeepsItsSourceUnopened) {
    test::LoadCatalogText("<R><Audio name='Theme' src='a.ogg' source='music/theme.ogg'/><Audio name='Gone' "
                          "src='none.ogg'/></R>");
    auto* theme = dynamic_cast<qrAudio*>(Manager()->GetAudio("theme"));
    ASSERT_NE(theme, nullptr);
    // When both attributes are present, source wins over src; Save writes the path back under
    // source.
    EXPECT_EQ(theme->GetSource(), "music/theme.ogg");
    EXPECT_NE(Manager()->GetAudio("Gone"), nullptr); // a missing file shows only when played
    qrXML saved("Audio");
    theme->Save(&saved);
    EXPECT_EQ(saved.ReadString("name", ""), "Theme");
    EXPECT_EQ(saved.ReadString("source", ""), "music/theme.ogg");
}

} // namespace
