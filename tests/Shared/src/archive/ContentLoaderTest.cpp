// Loading content archives for the story: what the story side is handed and in which order,
// and the player's message for every kind of damaged archive.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "ArchiveTestSupport.h"
#include "archive/vylArchive.h"
#include "archive/vylArchivedAssetProvider.h"
#include "archive/vylContentLoader.h"
#include "archive/vylContentReceiver.h"
#include "core/qrXML.h"
#include "story/vylProjectManager.h"

namespace {

using test::Source;

// Records what the loader handed over.
class RecordingReceiver : public vylContentReceiver {
public:
    void ClearContent() override { calls.push_back("clear"); }
    void ReadProject(qrXML& root) override {
        // Just the address is kept, to be compared later. It must not be followed once the archive
        // that owns the document is gone.
        documents.push_back(&root);
        calls.push_back("project " + root.GetName());
        // The cursor is shared with the loader and with the later calls, so LeaveChild has to undo
        // EnterChild; otherwise the next step would start inside Story. A Story without "first" is
        // recorded as "story " with the blank at its end.
        if (root.EnterChild("Story")) {
            calls.push_back("story " + root.ReadString("first", ""));
            root.LeaveChild();
        }
    }
    void ReadResources(qrXML& resources) override {
        documents.push_back(&resources);
        calls.push_back("resources " + resources.GetName() + " " +
                        std::to_string(resources.CountChildren("")));
    }
    void FinishContent(qrXML& root) override {
        documents.push_back(&root);
        // Recording the name shows that the loader has moved the cursor from Resources back to the
        // root before this last call.
        calls.push_back("finish " + root.GetName());
    }

    std::vector<std::string> calls;
    std::vector<const qrXML*> documents; // the index each call was handed
};

const char* const kIndex = R"(<Project type="Vyloria Visual Novel" version="1.8" name="Sample">
  <Story first="Dawn"/>
  <Resources><Texture name="sky" source="images/sky.png"/><Texture name="sun" source="images/sun.png"/></Resources>
</Project>)";

class ContentLoading : public test::ArchiveFixture, public ::testing::WithParamInterface<Source> {
protected:
    bool Load(const std::string& bytes) {
        // The loader is made anew for each load, while the provider and the receiver belong to the
        // fixture. What they gathered in one load is still there in the next one of the same test.
        vylContentLoader loader(provider_, receiver_);
        if (GetParam() == Source::kResource) return loader.LoadResource(InstallResource(bytes));
        // The archive lies in a folder of its own so that its folder differs from the working
        // folder; the test of loose files depends on that difference.
        std::filesystem::create_directories("stories");
        test::WriteFile("stories/tale.vyp", bytes);
        return loader.LoadFile("stories/tale.vyp");
    }
    // The message of a failed load from this source.
    const char* Unopened() const {
        // A file is named in the message as it was passed in, while an embedded archive has no
        // name to show.
        return GetParam() == Source::kFile ? "Unable to open stories/tale.vyp" : "Unable to load project";
    }

    // Members of this class are destroyed before those of the base fixture, so the embedded bytes
    // outlive the provider that reads them.
    vylArchivedAssetProvider provider_;
    RecordingReceiver receiver_;
};

TEST_P(ContentLoading, HandsTheIndexToTheStoryAndTheAssetsToTheProvider) {
    const std::string bytes =
        test::ZipBuilder().Add("index.xml", kIndex).Add("images/sky.png", "sky").Bytes();
    ASSERT_TRUE(Load(bytes));
    // The order is the contract with the story side: old content goes first, the project is read
    // before the resources, and the finish comes last. Both textures are counted although the
    // archive has no entry for the sun.
    const std::vector<std::string> expected = {"clear", "project Project", "story Dawn",
                                               "resources Resources 2", "finish Project"};
    EXPECT_EQ(receiver_.calls, expected);
    EXPECT_EQ(provider_.GetArchiveCount(), 1u);
    // The index is parsed once: the story reads the archive's own document, not a copy.
    EXPECT_EQ(receiver_.documents, std::vector<const qrXML*>(3, &provider_.GetArchive(0).GetIndex()));
    EXPECT_TRUE(provider_.HasAsset("sky"));
    // "sun" is registered although images/sun.png is not in the archive: the load works from the
    // index and does not look for the entries it names.
    EXPECT_TRUE(qrAssetManager::Instance()->HasEntry("Texture", "sun", 0));
    EXPECT_EQ(qrDebug::Instance()->GetLastMessage(), "-------------------------------");
    EXPECT_FALSE(log_.Contains("[Error]"));
    for (const auto& [text, type] : log_.messages)
        EXPECT_NE(type, qrDebug::kError) << text;
}

TEST_P(ContentLoading, LooseFilesResolveInTheArchivesFolderAndNeverOutside) {
    // A folder is set beforehand to show that the load replaces it. A file archive puts its own
    // folder there, while an embedded one leaves paths relative, so the result is plain
    // "images/sky.png".
    SetContentFolder("elsewhere");
    ASSERT_TRUE(Load(test::ZipBuilder().Add("index.xml", "<Project/>").Bytes()));
    std::string path;
    ASSERT_TRUE(ResolveContentPath("images\\sky.png", path));
    EXPECT_EQ(path, GetParam() == Source::kFile ? dir_.Path() + "/stories/images/sky.png" : "images/sky.png");
    // stories/tale.vyp lies in the content folder and "../tale.vyp" would climb out of it, so it
    // is refused, as is the absolute path below.
    EXPECT_FALSE(ResolveContentPath("../tale.vyp", path));
    EXPECT_FALSE(ResolveContentPath("/etc/passwd", path));
}

TEST_P(ContentLoading, AProjectWithoutResourcesSkipsThatStep) {
    ASSERT_TRUE(Load(test::ZipBuilder().Add("index.xml", "<Project><Story/></Project>").Bytes()));
    // No "resources" call is made, not even with a count of 0, and the finish still follows.
    const std::vector<std::string> expected = {"clear", "project Project", "story ", "finish Project"};
    EXPECT_EQ(receiver_.calls, expected);
}

// Every damaged archive ends the load with the player's message as the log's last line and
// nothing handed to the story. (The project's own checks are the project manager's: below.)
TEST_P(ContentLoading, DamagedArchivesFailWithThePlayersMessage) {
    const std::string kBadIndex = "Invalid file or corrupted XML format";
    const std::string good = test::ZipBuilder().Add("index.xml", kIndex).Add("images/sky.png", "sky").Bytes();
    std::string deep;
    for (int i = 0; i < 5000; ++i)
        deep += "<a>";
    // Empty elements compress to almost nothing: a small download, a huge document.
    std::string many = "<Project>";
    // With the root this makes one element more than kMaxNodes.
    for (std::size_t i = 0; i < qrXML::kMaxNodes; ++i)
        many += "<a/>";
    many += "</Project>";
    struct Case {
        const char* what;
        std::string bytes;
        std::string message; // empty: the source's "cannot open" message
    };
    // A row has no message of its own when the zip or its index entry cannot be read, and
    // kBadIndex when the entry reads but is not a usable document; an empty index is of the second
    // kind. The NUL row gives its length, 10 + 1 + 8 = 19, because the string would otherwise end
    // at the NUL.
    const std::vector<Case> cases = {
        {"not a zip", "just some text", ""},
        {"empty file", "", ""},
        {"no index", test::ZipBuilder().Add("images/sky.png", "sky").Bytes(), ""},
        {"index in a folder", test::ZipBuilder().Add("data/index.xml", kIndex).Bytes(), ""},
        {"malformed XML", test::ZipBuilder().Add("index.xml", "<Project><Story></Project>").Bytes(),
         kBadIndex},
        {"empty index", test::ZipBuilder().Add("index.xml", "").Bytes(), kBadIndex},
        {"index nested too deep", test::ZipBuilder().Add("index.xml", deep).Bytes(), kBadIndex},
        {"index of too many elements", test::ZipBuilder().Add("index.xml", many).Bytes(), kBadIndex},
        {"NUL inside the index",
         test::ZipBuilder().Add("index.xml", std::string("<Project/>\0<Other/>", 19)).Bytes(), kBadIndex},
        {"truncated zip", good.substr(0, good.size() / 2), ""},
        {"truncated directory", good.substr(0, good.size() - 10), ""},
        {"index size forged larger", test::WithStatedSize(good, "index.xml", 5000), ""},
        {"index size forged smaller", test::WithStatedSize(good, "index.xml", 20), ""},
        {"index size beyond the limit", test::WithStatedSize(good, "index.xml", 0x7FFFFFFF), ""},
        {"index CRC forged", test::WithStatedCrc(good, "index.xml", 0xDEADBEEF), ""},
        {"index only under hostile names",
         test::ZipBuilder()
             .Add("../index.xml", kIndex)
             .Add("/index.xml", kIndex)
             .Add("C:index.xml", kIndex)
             .Bytes(),
         ""},
        {"index twice",
         test::Patched(test::ZipBuilder().Add("index.xml", kIndex).Add("indey.xml", "<X/>").Bytes(),
                       "indey.xml", "index.xml"),
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The receiver is shared by all the cases, so the calls of the one before have to go
        // first.
        receiver_.calls.clear();
        EXPECT_FALSE(Load(c.bytes));
        EXPECT_EQ(qrDebug::Instance()->GetLastMessage(), c.message.empty() ? Unopened() : c.message);
        EXPECT_EQ(log_.messages.back().second, qrDebug::kError);
        // "clear" is expected even here: the old content is dropped before the archive proves
        // readable, so a failed load leaves no earlier story behind.
        EXPECT_EQ(receiver_.calls, std::vector<std::string>{"clear"});
        EXPECT_EQ(provider_.GetArchiveCount(), 0u);
    }
}

// The project manager's checks of the index: they are reported, but the content still loads,
// with the project at its defaults.
TEST_P(ContentLoading, AForeignOrNewerProjectLoadsWithTheProjectAtItsDefaults) {
    struct ProjectReceiver : RecordingReceiver {
        void ReadProject(qrXML& root) override {
            // The verdict is only noted for the checks below. ReadProject returns nothing, so a
            // refused project cannot stop the loader.
            loaded = vylProjectManager::Instance()->Load(&root);
            RecordingReceiver::ReadProject(root);
        }
        bool loaded = false;
    };
    struct Case {
        const char* root;
        bool accepted;
        const char* error; // the log line it leaves; empty: none
    };
    // A missing version is accepted and a missing type is not. Of the refusals, just the newer
    // version leaves an error line; a wrong or missing type is refused without one.
    const Case cases[] = {
        {R"(<Project type="Vyloria Visual Novel" version="1.8" name="Tale">)", true, ""},
        {R"(<Project type="Vyloria Visual Novel" name="Tale">)", true, ""},
        {R"(<Project type="Vyloria Visual Novel" version="1.9" name="Tale">)", false,
         "Load project: Unknown file version of project"},
        {R"(<Project type="Some Other Novel" version="1.8" name="Tale">)", false, ""},
        {R"(<Project version="1.8" name="Tale">)", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.root);
        ProjectReceiver project;
        vylContentLoader loader(provider_, project);
        // The roots in the table are left open; the settings and the closing tag are added here,
        // so each case offers the same canvas size and differs in its root alone.
        const std::string bytes =
            test::ZipBuilder()
                .Add("index.xml", std::string(c.root) + R"(<Settings canvas-size="1280,720"/></Project>)")
                .Bytes();
        // The errors are gathered from the whole log further down, so the lines of earlier cases
        // must be gone.
        log_.messages.clear();
        const bool loaded = GetParam() == Source::kFile
                                ? (test::WriteFile("tale.vyp", bytes), loader.LoadFile("tale.vyp"))
                                : loader.LoadResource(InstallResource(bytes));
        EXPECT_TRUE(loaded);
        EXPECT_EQ(project.loaded, c.accepted);
        EXPECT_EQ(project.calls.back(), "finish Project");
        // The manager is one instance for all the cases. The third follows an accepted one that
        // left "Tale" and 1280 in it, so a refused project must put the defaults back and not just
        // leave the values alone.
        EXPECT_EQ(vylProjectManager::Instance()->GetName(), c.accepted ? "Tale" : "Untitled");
        EXPECT_EQ(vylProjectManager::Instance()->GetCanvasWidth(), c.accepted ? 1280 : 800);
        std::vector<std::string> errors;
        for (const auto& [text, type] : log_.messages)
            if (type == qrDebug::kError) errors.push_back(text);
        EXPECT_EQ(errors, *c.error ? std::vector<std::string>{c.error} : std::vector<std::string>{});
    }
    // The fixture's TearDown destroys the asset manager but not this one, so without this line its
    // state would carry over into later tests.
    vylProjectManager::Destroy();
}

INSTANTIATE_TEST_SUITE_P(Sources, ContentLoading, ::testing::Values(Source::kFile, Source::kResource),
                         [](const auto& info) { return std::string(test::SourceName(info.param)); });

using ContentLoadingFromFile = test::ArchiveFixture;

TEST_F(ContentLoadingFromFile, AMissingFileOrNoResourceFails) {
    vylArchivedAssetProvider provider;
    RecordingReceiver receiver;
    vylContentLoader loader(provider, receiver);
    EXPECT_FALSE(loader.LoadFile("missing.vyp"));
    EXPECT_EQ(qrDebug::Instance()->GetLastMessage(), "Unable to open missing.vyp");
    // A folder exists but is no archive, so it has to fail as a missing file does.
    EXPECT_FALSE(loader.LoadFile(dir_.Path()));
    // Nothing is installed in this test and TearDown unregisters the resource of earlier ones, so
    // there is no "CONTENT" to find.
    EXPECT_FALSE(loader.LoadResource(FindResource(nullptr, "CONTENT", RT_RCDATA)));
    // Three loads fail but the content is cleared twice, so one of them returns before it clears
    // anything. The brackets around the vector keep the macro from splitting it at the comma.
    EXPECT_EQ(receiver.calls, (std::vector<std::string>{"clear", "clear"}));
}

} // namespace
