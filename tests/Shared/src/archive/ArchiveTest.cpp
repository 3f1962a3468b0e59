// Reading content archives for their assets: which entry serves each asset, the case rules of
// file and embedded archives, the catalog's version rule, the provider's search order, and the
// one picture that textures naming one entry share.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ArchiveTestSupport.h"
#include "GraphicsFixture.h"
#include "archive/vylArchive.h"
#include "archive/vylArchivedAssetProvider.h"
#include "assets/qrPicturePrefetch.h"
#include "assets/qrTexture.h"
#include "core/TrackedAlloc.h"
#include "core/qrXML.h"
#include "render/qrDXTexture.h"
#include "render/qrDirectXDevice.h"

namespace {

using test::Source;

// Each entry exists for one row of the case table below. "absent" names a path that Archive() does
// not add, so it is listed but cannot be read. "odd" points at an entry that does exist, so if it
// were wrongly listed it would read "new bytes" and not look like a missing file.
const char* const kIndex = R"(<Project type="Vyloria Visual Novel" version="1.8" name="Test">
  <Resources>
    <Texture name="both" source="images/old.png" src="images/new.png"/>
    <Texture name="plain" source="Images/Hero.png"><Meta thumbnail="thumbs/hero.png"/></Texture>
    <Gizmo name="odd" source="images/new.png"/>
    <Texture name="lower" source="images\hero.png"/>
    <Texture name="absent" source="images/none.png"/>
    <Texture name="escape" source="../outside.png"/>
    <Texture name="blank" source="images/blank.png"/>
  </Resources>
</Project>)";

std::string Archive() {
    return test::ZipBuilder()
        .Add("index.xml", kIndex)
        .Add("images/old.png", "old bytes")
        .Add("images/new.png", "new bytes")
        .Add("Images/Hero.png", "hero bytes")
        .Add("thumbs/hero.png", "thumb bytes")
        .Add("images/blank.png", "")
        .Bytes();
}

// The asset's bytes through ReadAll; "<none>" when the asset does not open, "<fail>" when
// it opens but does not read.
std::string ReadAsset(qrExternalAsset* asset) {
    if (!asset) return "<none>";
    // The helper takes the asset over and deletes it on return. The returned string copies the
    // bytes before that happens, so the data has to last only as long as the asset.
    std::unique_ptr<qrExternalAsset> owned(asset);
    void* data = nullptr;
    // Starts at -1 so that a read which succeeds without setting the size throws on the huge
    // length it converts to, instead of passing for an empty asset.
    int size = -1;
    if (!asset->ReadAll(data, size)) return "<fail>";
    return std::string(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

// The asset's first `count` bytes through ReadHead, "..." after them when the asset goes on.
std::string ReadHeadOf(qrExternalAsset* asset, int count) {
    if (!asset) return "<none>";
    std::unique_ptr<qrExternalAsset> owned(asset);
    void* data = nullptr;
    int size = -1;
    bool whole = false;
    if (!asset->ReadHead(count, data, size, whole)) return "<fail>";
    // For "hero bytes" a count of 4 gives "hero..." and a count of 10 gives "hero bytes", so one
    // comparison checks both the bytes and the whole flag.
    return std::string(static_cast<const char*>(data), static_cast<std::size_t>(size)) + (whole ? "" : "...");
}

void LoadCatalogText(const std::string& xml) {
    qrXML cursor;
    // A failed ASSERT leaves just this helper, not the test that called it; that test runs on with
    // whatever the catalog already held.
    ASSERT_TRUE(cursor.Parse(xml)) << cursor.GetError();
    qrAssetManager::Instance()->LoadCatalog(cursor, "", true, 0, 0);
}

// Each TEST_P of this fixture runs once per Source, so an expectation that differs between file
// and embedded archives has to branch on GetParam().
class ArchiveReading : public test::ArchiveFixture, public ::testing::WithParamInterface<Source> {
protected:
    // The provider with the archive loaded from the parameter's source.
    std::unique_ptr<vylArchivedAssetProvider> Load(const std::string& bytes) {
        auto provider = std::make_unique<vylArchivedAssetProvider>();
        bool loaded = false;
        if (GetParam() == Source::kFile) {
            test::WriteFile("story.vyp", bytes);
            loaded = provider->LoadArchive("story.vyp", 0);
        } else {
            // InstallResource keeps a single copy of the bytes in the fixture, and a second call
            // frees the first. A test can therefore have one embedded archive in use at a time,
            // and its provider must not outlive the fixture.
            loaded = provider->LoadArchiveResource(InstallResource(bytes), 0);
        }
        // EXPECT and not ASSERT, because ASSERT needs a function that returns void. The provider
        // is returned even when the load failed, and the test goes on with it.
        EXPECT_TRUE(loaded);
        return provider;
    }
};

TEST_P(ArchiveReading, ServesEachListedAssetFromItsEntry) {
    auto provider = Load(Archive());
    struct Case {
        const char* asset;
        const char* file;     // what ReadAll gives from a file archive
        const char* resource; // ... from the embedded one
    };
    const Case cases[] = {
        // "src" wins over "source"
        {"both", "new bytes", "new bytes"},
        {"plain", "hero bytes", "hero bytes"},
        // an unregistered type is not listed
        {"odd", "<none>", "<none>"},
        // asset names match exactly
        {"Plain", "<none>", "<none>"},
        // entry names: exact in files, any case embedded
        {"lower", "<fail>", "hero bytes"},
        {"absent", "<fail>", "<fail>"},
        {"escape", "<fail>", "<fail>"},
        {"blank", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asset);
        const std::string expected = GetParam() == Source::kFile ? c.file : c.resource;
        EXPECT_EQ(provider->HasAsset(c.asset), expected != "<none>");
        EXPECT_EQ(ReadAsset(provider->OpenAsset(c.asset)), expected);
    }
    // A head stops early; an asset no longer than the head is read whole.
    EXPECT_EQ(ReadHeadOf(provider->OpenAsset("plain"), 4), "hero...");
    // The boundary case: the entry is exactly ten bytes long, so a head of ten already is the
    // whole asset and no "..." follows.
    EXPECT_EQ(ReadHeadOf(provider->OpenAsset("plain"), 10), "hero bytes");
    EXPECT_EQ(ReadHeadOf(provider->OpenAsset("blank"), 4), "");
    EXPECT_EQ(ReadHeadOf(provider->OpenAsset("absent"), 4), "<fail>");
    EXPECT_EQ(ReadAsset(provider->OpenThumbnail("plain")), "thumb bytes");
    EXPECT_EQ(ReadAsset(provider->OpenThumbnail("both")), "<none>");
    // OpenFile goes by entry name and needs no listed asset: images/old.png is reachable here
    // although "src" won over it in "both".
    EXPECT_EQ(ReadAsset(provider->OpenFile("images/old.png")), "old bytes");
    EXPECT_EQ(ReadAsset(provider->OpenFile("images\\old.png")), "old bytes");
    // A name that matches no entry gives null at once, unlike OpenAsset, where a listed asset
    // opens first and fails when it is read.
    EXPECT_EQ(ReadAsset(provider->OpenFile("IMAGES/OLD.PNG")),
              GetParam() == Source::kFile ? "<none>" : "old bytes");
    // The read helpers have deleted each asset they were given, so their buffers must be gone by
    // now, even though the provider is still loaded.
    EXPECT_EQ(TrackedBlockCount(), 0u);
}

TEST_P(ArchiveReading, AnEntryThatFailsNamesItsLocationInTheLog) {
    auto provider = Load(Archive());
    EXPECT_EQ(ReadAsset(provider->OpenAsset("absent")), "<fail>");
    // A file archive is named by its full path although it was loaded by the relative name
    // "story.vyp", with "#zip:" between the archive and the entry. An embedded archive has no
    // path, so the entry name stands alone.
    const std::string location =
        GetParam() == Source::kFile ? dir_.Path() + "/story.vyp#zip:images/none.png" : "images/none.png";
    // This has to be the last message, so nothing may be logged after the failed read.
    EXPECT_EQ(qrDebug::Instance()->GetLastMessage(), "Failed to load " + location);
    EXPECT_EQ(log_.messages.back().second, qrDebug::kError);
}

TEST_P(ArchiveReading, ArchiveDefinitionsReplaceOnlyLowerCatalogVersions) {
    // Loaded before the archive, since the archive's versions are compared with what the catalog
    // already holds. Version 2 of hero beats 1 and takes its place; villain is 3 against 3, and a
    // tie keeps the loose definition.
    LoadCatalogText(R"(<R><Texture name="hero" version="1" source="loose/hero.png"/>
                                <Texture name="villain" version="3" source="loose/villain.png"/></R>)");
    auto provider = Load(test::ZipBuilder()
                             .Add("index.xml", R"(<Project><Resources>
                                  <Texture name="hero" version="2" source="a.png"/>
                                  <Texture name="villain" version="3" source="b.png"/>
                                  <Texture name="fresh" source="c.png"/>
                                  <Gizmo name="odd"/></Resources></Project>)")
                             .Bytes());
    qrAssetManager* manager = qrAssetManager::Instance();
    EXPECT_EQ(
        manager->GetEntry("Texture", "hero", qrAssetManager::kAnyCatalog).definition.ReadString("source", ""),
        "a.png");
    EXPECT_EQ(manager->GetEntry("Texture", "villain", qrAssetManager::kAnyCatalog)
                  .definition.ReadString("source", ""),
              "loose/villain.png");
    // "fresh" states no version, but no definition of that name competes with it, so it is simply
    // added.
    EXPECT_TRUE(manager->HasEntry("Texture", "fresh", 0));
    EXPECT_EQ(manager->GetEntry("Texture", "fresh", 0).origin, 1);
    EXPECT_FALSE(manager->HasEntry("Gizmo", "odd", qrAssetManager::kAnyCatalog));
    EXPECT_TRUE(log_.Contains("Loading compressed asset: hero"));
    EXPECT_TRUE(log_.Contains("Ignoring compressed asset: villain"));
    EXPECT_TRUE(log_.Contains("Loading compressed asset: fresh"));
    // The line is logged for "odd" as well, although its type is not registered and the manager
    // gets no entry for it. The log line alone does not show that an asset was taken over.
    EXPECT_TRUE(log_.Contains("Loading compressed asset: odd"));
}

// The colour of a texture's top-left texel.
std::uint32_t FirstTexel(const qrTexture* texture) {
    const test::Pixels pixels = test::ReadTexture(texture ? texture->GetD3DTexture() : nullptr);
    // An empty read gives 0, which is unlike each colour the tests compare with, so a texture that
    // could not be read does not pass for a painted one.
    return pixels.argb.empty() ? 0 : pixels.At(0, 0);
}

// Null when the asset is missing or is not a qrTexture. The pointer is borrowed: the tests end a
// texture's life through ReleaseRef and PurgeUnused and do not delete it.
qrTexture* Texture(const std::string& name) {
    return dynamic_cast<qrTexture*>(qrAssetManager::Instance()->GetAsset("Texture", name));
}

// A hundred definitions naming one entry of the archive hold one picture between them, made
// once: it lives while any of them holds it, and comes back after a device reset.
TEST_P(ArchiveReading, TexturesNamingOneEntryShareOnePicture) {
    test::ScopedDevice device;
    ASSERT_TRUE(device.Ok());
    std::string index = "<P><Resources>";
    // The source alternates between two spellings of one entry: t0 says art\sky.png and t1 says
    // art/sky.png. Sharing must therefore go by the entry that is found and not by the text of the
    // attribute.
    for (int i = 0; i < 100; ++i)
        index += "<Texture name=\"t" + std::to_string(i) + "\" source=\"art" + (i % 2 ? "/" : "\\") +
                 "sky.png\"/>";
    index += R"(<Texture name="moon" source="art/moon.png"/></Resources></P>)";
    qrAssetManager* manager = qrAssetManager::Instance();
    // release() hands the provider over to the manager, which must have it before the first
    // texture is asked for.
    manager->SetExternalProvider(
        Load(test::ZipBuilder()
                 .Add("index.xml", index)
                 .Add("art/sky.png", test::EncodePng(64, 32, std::vector<std::uint32_t>(64 * 32, 0xFF2040C0)))
                 .Add("art/moon.png", test::EncodePng(8, 8, std::vector<std::uint32_t>(64, 0xFFFFFFFF)))
                 .Bytes())
            .release());
    qrDirectXDevice* owner = device.Owner();
    // Both baselines are taken before a texture is loaded, so the checks below count what this
    // test adds and not what the device already held.
    const std::size_t resources = owner->GetResourceCount();
    const std::uint64_t held = qrDXTexture::GetHeldBytes();
    std::vector<std::string> names{"moon"};
    for (int i = 0; i < 100; ++i)
        names.push_back("t" + std::to_string(i));
    // Decoded ahead once as well.
    const std::unique_ptr<qrPicturePrefetch> prefetch = manager->PrefetchPictures(names);
    ASSERT_NE(prefetch, nullptr);
    // 101 names lead to two entries, the sky and the moon, so two pictures are queued.
    EXPECT_EQ(prefetch->GetQueued(), 2u);
    std::vector<qrTexture*> skies;
    for (int i = 0; i < 100; ++i) {
        skies.push_back(Texture("t" + std::to_string(i)));
        ASSERT_NE(skies.back(), nullptr);
        EXPECT_EQ(skies.back()->GetDeviceTexture(), skies.front()->GetDeviceTexture());
        EXPECT_EQ(skies.back()->GetWidth(), 64);
    }
    qrTexture* moon = Texture("moon");
    ASSERT_NE(moon, nullptr);
    // The moon is the counterexample: without it, a cache that gave every texture the same picture
    // would pass the loop above.
    EXPECT_NE(moon->GetDeviceTexture(), skies.front()->GetDeviceTexture());
    EXPECT_EQ(owner->GetResourceCount(), resources + 2);
    // The sky is 64 * 32 = 2048 texels and the moon 8 * 8 = 64; at four bytes each they hold 8448
    // bytes. A picture per texture would hold a hundred times the sky's share.
    EXPECT_EQ(qrDXTexture::GetHeldBytes(), held + (64 * 32 + 8 * 8) * 4);
    // Both pictures decoded ahead were used by the textures. The count stays at two because the
    // other 99 sky textures find the picture already made.
    EXPECT_EQ(prefetch->GetTaken(), 2u);

    ASSERT_TRUE(owner->Reset(false, 0, 0));
    // The textures are reloaded after the reset, before their texels are read. The count must come
    // back to two: a reload that made a picture for each texture would show here as 101.
    manager->ReloadAll();
    EXPECT_EQ(owner->GetResourceCount(), resources + 2);
    EXPECT_TRUE(test::ColorNear(FirstTexel(skies.front()), 0xFF2040C0));
    EXPECT_TRUE(test::ColorNear(FirstTexel(skies.back()), 0xFF2040C0));

    // Purged but for one texture, the picture stays; with the last, it goes.
    for (qrTexture* sky : skies) {
        // After the loop the last texture alone keeps its reference. The other 99 have given
        // theirs back, which leaves them free to be purged.
        manager->AddRef(sky);
        if (sky != skies.back()) manager->ReleaseRef(sky);
    }
    // From here the other pointers in skies may dangle, so only skies.back() is used. The moon had
    // neither AddRef nor ReleaseRef and stays through both purges, which is why the counts end at
    // one resource and 8 * 8 * 4 = 256 bytes, not at the baseline.
    manager->PurgeUnused();
    // Asked through FindLoaded because Texture() uses GetAsset, which would load the texture
    // again.
    EXPECT_EQ(manager->FindLoaded("Texture", "t0"), nullptr);
    EXPECT_EQ(owner->GetResourceCount(), resources + 2);
    EXPECT_TRUE(test::ColorNear(FirstTexel(skies.back()), 0xFF2040C0));
    manager->ReleaseRef(skies.back());
    manager->PurgeUnused();
    EXPECT_EQ(owner->GetResourceCount(), resources + 1);
    EXPECT_EQ(qrDXTexture::GetHeldBytes(), held + 8 * 8 * 4);
}

// The generator puts the source at the end of each test's name, as in ".../file" and
// ".../resource", so a failure shows which kind of archive it came from.
INSTANTIATE_TEST_SUITE_P(Sources, ArchiveReading, ::testing::Values(Source::kFile, Source::kResource),
                         [](const auto& info) { return std::string(test::SourceName(info.param)); });

using ArchiveProvider = test::ArchiveFixture;

TEST_F(ArchiveProvider, SearchesArchivesInLoadOrder) {
    test::WriteFile("first.vyp", test::ZipBuilder()
                                     .Add("index.xml", R"(<P><Resources><Texture name="hero" source="h.png"/>
                                          </Resources></P>)")
                                     .Add("h.png", "first hero")
                                     .Bytes());
    const HRSRC embedded =
        InstallResource(test::ZipBuilder()
                            .Add("index.xml", R"(<P><Resources><Texture name="hero" source="h.png"/>
                                 <Texture name="moon" source="m.png"/></Resources></P>)")
                            .Add("h.png", "second hero")
                            .Add("m.png", "moon")
                            .Bytes());
    vylArchivedAssetProvider provider;
    ASSERT_TRUE(provider.LoadArchive("first.vyp", 0));
    ASSERT_TRUE(provider.LoadArchiveResource(embedded, 0));
    EXPECT_EQ(provider.GetArchiveCount(), 2u);
    // Both archives list "hero" and the one loaded first answers. "moon" is only in the second,
    // which shows that the search goes on past an archive that does not list the name.
    EXPECT_EQ(ReadAsset(provider.OpenAsset("hero")), "first hero");
    EXPECT_EQ(ReadAsset(provider.OpenAsset("moon")), "moon");
    EXPECT_TRUE(log_.Contains("Loading assets from first.vyp")); // as given, no machine folders
    EXPECT_TRUE(log_.Contains("Loading assets from resources"));
}

// Pictures are shared within one archive only: an entry of the same name in another archive
// holds other bytes.
TEST_F(ArchiveProvider, EntriesOfOneNameInTwoArchivesAreTwoPictures) {
    test::ScopedDevice device;
    ASSERT_TRUE(device.Ok());
    // Both archives get an entry named sky.png and differ in its colour, so a picture shared by
    // name alone would show the wrong colour in one of them.
    const auto archive = [](const std::string& textures, std::uint32_t colour) {
        return test::ZipBuilder()
            .Add("index.xml", "<P><Resources>" + textures + "</Resources></P>")
            .Add("sky.png", test::EncodePng(4, 4, std::vector<std::uint32_t>(16, colour)))
            .Bytes();
    };
    test::WriteFile(
        "first.vyp",
        archive(R"(<Texture name="a" source="sky.png"/><Texture name="b" source="sky.png"/>)", 0xFFFF0000));
    auto* provider = new vylArchivedAssetProvider();
    ASSERT_TRUE(provider->LoadArchive("first.vyp", 0));
    // "SKY.png" still finds sky.png because embedded archives ignore case.
    ASSERT_TRUE(provider->LoadArchiveResource(
        InstallResource(archive(R"(<Texture name="c" source="SKY.png"/>)", 0xFF0000FF)), 0));
    qrAssetManager::Instance()->SetExternalProvider(provider);
    qrTexture* a = Texture("a");
    qrTexture* b = Texture("b");
    qrTexture* c = Texture("c");
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(a->GetDeviceTexture(), b->GetDeviceTexture());
    // Checks the pictures' identity; the colours below then check that each one came from its own
    // archive.
    EXPECT_NE(a->GetDeviceTexture(), c->GetDeviceTexture());
    EXPECT_TRUE(test::ColorNear(FirstTexel(b), 0xFFFF0000));
    EXPECT_TRUE(test::ColorNear(FirstTexel(c), 0xFF0000FF));
}

TEST_F(ArchiveProvider, ArchivesThatDoNotOpenAreLoggedAndLeftOut) {
    vylArchivedAssetProvider provider;
    EXPECT_FALSE(provider.LoadArchive("missing.vyp", 0));
    EXPECT_EQ(qrDebug::Instance()->GetLastMessage(), "vylArchiveResources: Failed to load missing.vyp");
    EXPECT_FALSE(provider.LoadArchiveResource(nullptr, 0));
    EXPECT_EQ(qrDebug::Instance()->GetLastMessage(),
              "vylArchiveResources: Failed to load assets from resources");
    EXPECT_EQ(log_.messages.back().second, qrDebug::kError);
    // An archive that failed to open takes no place in the list, so later lookups do not run into
    // it.
    EXPECT_EQ(provider.GetArchiveCount(), 0u);
    EXPECT_FALSE(provider.HasAsset("anything"));
    EXPECT_EQ(provider.OpenAsset("anything"), nullptr);
}

TEST_F(ArchiveProvider, WithoutAResourcesListTheRootsChildrenAreTheList) {
    // x.png is not in the archive: opening needs the index alone, and a missing entry matters when
    // its asset is read.
    const HRSRC embedded = InstallResource(
        test::ZipBuilder().Add("index.xml", R"(<P><Texture name="x" source="x.png"/></P>)").Bytes());
    vylArchive archive;
    ASSERT_TRUE(archive.OpenResource(embedded, "index.xml"));
    EXPECT_TRUE(archive.HasAsset("x"));
    // GetName tells where the cursor stands, so this also checks that reading the list left the
    // index at its root.
    EXPECT_EQ(archive.GetIndex().GetName(), "P");
}

} // namespace
