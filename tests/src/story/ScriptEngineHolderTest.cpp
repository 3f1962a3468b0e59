#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "script/qrScriptEngine.h"
#include "script/vylScriptEngineHolder.h"

namespace {

// Records its life in a shared journal.
class JournalEngine : public qrScriptEngine {
public:
    JournalEngine(std::string name, bool initResult, std::vector<std::string>* journal)
        : name_(std::move(name)), initResult_(initResult), journal_(journal) {}
    ~JournalEngine() override { journal_->push_back("delete " + name_); }
    bool Init() override {
        journal_->push_back("init " + name_);
        return initResult_;
    }
    void Shutdown() override { journal_->push_back("shutdown " + name_); }
    void Update() override {}
    bool Build() override { return true; }
    bool BuildString(std::string) override { return true; }
    void Discard() override {}
    bool ExecuteString(std::string) override { return true; }
    qrScriptContext* CreateContext() override { return nullptr; }
    // The pointer refers to the engine's own string, so it is valid only while the engine lives.
    const char* GetTypeName() const override { return name_.c_str(); }

private:
    std::string name_;
    bool initResult_;
    std::vector<std::string>* journal_;
};

TEST(ScriptEngineHolder, InstallsReplacesAndAnswersByTypeName) {
    std::vector<std::string> journal;
    vylScriptEngineHolder* holder = vylScriptEngineHolder::Instance();
    // A null name asks whether there is an engine at all.
    EXPECT_FALSE(holder->HasEngine(nullptr));
    EXPECT_FALSE(holder->HasEngine("angelscript"));
    EXPECT_FALSE(holder->SetEngine(nullptr));

    EXPECT_TRUE(holder->SetEngine(std::make_unique<JournalEngine>("angelscript", true, &journal)));
    EXPECT_TRUE(holder->HasEngine(nullptr));
    EXPECT_TRUE(holder->HasEngine("angelscript"));
    EXPECT_FALSE(holder->HasEngine("AngelScript"));

    // A failing Init is reported, yet the engine stays installed.
    EXPECT_FALSE(holder->SetEngine(std::make_unique<JournalEngine>("other", false, &journal)));
    EXPECT_TRUE(holder->HasEngine("other"));
    EXPECT_FALSE(holder->HasEngine("angelscript"));

    // The engine writes to the journal even while it is deleted, so the holder must go before the
    // journal leaves scope.
    vylScriptEngineHolder::Destroy();
    EXPECT_FALSE(vylScriptEngineHolder::Exists());
    EXPECT_EQ(journal,
              (std::vector<std::string>{"init angelscript", "shutdown angelscript", "delete angelscript",
                                        "init other", "shutdown other", "delete other"}));
}

} // namespace
