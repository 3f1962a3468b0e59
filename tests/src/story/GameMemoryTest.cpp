/*
 * Exercises game memory: named global variables and variables grouped by object uid, held in a
 * stack of scopes. Lookups create variables on request; a pushed scope starts as a copy, and
 * popping it brings the earlier values back. The current scope is written to XML and read back,
 * with values marked as base64 decoded on the way in, while a budget limits what it holds.
 * Variables are reference counted and observed, so the later tests follow what happens to holders
 * and observers when memory lets a variable go.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "StoryTestSupport.h"
#include "core/qrDebug.h"
#include "core/qrXML.h"
#include "script/ASVariant.h"
#include "story/vylGameMemoryManager.h"

namespace {

struct MemoryEvents : qrObserver<vylGameMemoryManager> {
    void OnVariableCreated(ASVariant*) override { ++created; }
    void OnMemoryReset() override { ++resets; }
    int created = 0;
    int resets = 0;
};

struct Destroyed : qrObserver<ASVariant> {
    void OnVariableDestroyed(ASVariant*) override { ++count; }
    int count = 0;
};

// Looks up without creating, so a check does not alter memory. A missing variable gives
// "(absent)", which keeps it apart from one holding an empty text.
std::string Text(vylGameMemoryManager& memory, const std::string& name) {
    const ASVariant* v = memory.GetVariable(name, false);
    return v ? v->AsString() : "(absent)";
}

TEST(GameMemory, LookupsCreateOnlyWhenAskedAndTellObservers) {
    vylGameMemoryManager memory;
    MemoryEvents events;
    memory.AddObserver(&events);
    EXPECT_EQ(memory.GetVariable("a", false), nullptr);
    EXPECT_TRUE(memory.TopScope()->GetGlobals().empty());
    ASVariant* a = memory.GetVariable("a", true);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->AsString(), "");
    EXPECT_EQ(memory.GetVariable("a", true), a);
    EXPECT_EQ(events.created, 1);
    EXPECT_EQ(memory.GetVariable("A", false), nullptr); // names are case-sensitive

    EXPECT_EQ(memory.GetObjectVariable(7, "hp", false), nullptr);
    EXPECT_TRUE(memory.TopScope()->GetObjects().empty());
    ASVariant* hp = memory.GetObjectVariable(7, "hp", true);
    ASSERT_NE(hp, nullptr);
    // The lookup in this check creates a global hp, separate from the hp of object 7. With a and
    // the object's hp that makes the 3 creations expected below.
    EXPECT_NE(hp, memory.GetVariable("hp", true));
    EXPECT_EQ(events.created, 3);

    EXPECT_FALSE(memory.EraseObjectVariable(7, "mp", false));
    EXPECT_FALSE(memory.EraseObjectVariable(8, "hp", true));
    memory.GetObjectVariable(7, "mp", true);
    EXPECT_TRUE(memory.EraseObjectVariable(7, "hp", false));
    EXPECT_NE(memory.GetObjectVariable(7, "mp", false), nullptr);
    // With true the whole object goes and the name plays no part; with false, as above, the named
    // variable goes and mp stays.
    EXPECT_TRUE(memory.EraseObjectVariable(7, "", true));
    EXPECT_EQ(memory.GetObjectVariable(7, "mp", false), nullptr);

    memory.GetObjectVariable(1, "x", true);
    memory.EraseObjectVariables();
    EXPECT_TRUE(memory.TopScope()->GetObjects().empty());
    EXPECT_NE(memory.GetVariable("a", false), nullptr);
    EXPECT_TRUE(memory.EraseVariable("a"));
    EXPECT_FALSE(memory.EraseVariable("a"));

    memory.Reset();
    EXPECT_EQ(events.resets, 1);
    memory.RemoveObserver(&events);
}

TEST(GameMemory, ScopesPushCopiesAndPopBack) {
    vylGameMemoryManager memory;
    memory.GetVariable("a", true)->SetString("1");
    memory.GetObjectVariable(3, "o", true)->SetString("x");

    memory.PushScope();
    EXPECT_EQ(memory.GetScopeCount(), 2);
    EXPECT_EQ(Text(memory, "a"), "1");
    EXPECT_EQ(memory.GetObjectVariable(3, "o", false)->AsString(), "x");
    memory.GetVariable("a", true)->SetString("5");
    memory.GetVariable("b", true)->SetString("2");
    memory.PopScope();
    EXPECT_EQ(Text(memory, "a"), "1");
    EXPECT_EQ(Text(memory, "b"), "(absent)");

    memory.PopScope(); // the only scope: emptied
    EXPECT_EQ(memory.GetScopeCount(), 1);
    EXPECT_EQ(Text(memory, "a"), "(absent)");
    EXPECT_TRUE(memory.TopScope()->GetObjects().empty());

    memory.GetVariable("c", true);
    memory.PushScope();
    memory.PushScope();
    memory.PopAllScopes();
    EXPECT_EQ(memory.GetScopeCount(), 1);
    EXPECT_TRUE(memory.TopScope()->GetGlobals().empty());
}

TEST(GameMemory, WriteThenReadGivesTheSameVariablesWhateverTheirText) {
    // Several of these cannot stand in XML as they are: "]]>" would end a CDATA section, NUL and
    // most control characters are not allowed in XML 1.0, a parser turns a carriage return into a
    // line feed, and some bytes are not valid UTF-8. "QUJD" is plain text that happens to be valid
    // base64 and must not be decoded. The explicit lengths keep the NULs, at which a C string
    // would end.
    const std::vector<std::string> texts = {"",
                                            "plain",
                                            "a < b & c > d",
                                            "]]>",
                                            "x]]>y]]>z",
                                            "]]]>",
                                            "]]]]>>",
                                            "]]",
                                            "ends with ]]",
                                            "  blanks and\nline breaks\t ",
                                            "\n",
                                            "<![CDATA[nested]]>",
                                            "tab\there",
                                            std::string("NUL\0inside", 10),
                                            std::string(2, '\0'),
                                            "control \x01\x0b\x1f",
                                            "broken \xC3 UTF-8 \xED\xA0\x80",
                                            "U+FFFE \xEF\xBF\xBE",
                                            "carriage\rreturn",
                                            "QUJD"};
    vylGameMemoryManager memory;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        memory.GetVariable("v" + std::to_string(i), true)->SetString(texts[i]);
        memory.GetObjectVariable(static_cast<int>(i) - 3, "w", true)->SetString(texts[i]);
    }
    memory.GetObjectVariable(100, "gone", true);
    memory.EraseObjectVariable(100, "gone", false);

    qrXML saved("Memory");
    ASSERT_TRUE(memory.TopScope()->Write(&saved));
    EXPECT_EQ(saved.GetName(), "Memory");
    // Through text, as a saved file is.
    qrXML parsed;
    ASSERT_TRUE(parsed.Parse(saved.ToString()));

    vylGameMemoryManager restored;
    ASSERT_TRUE(restored.Load(&parsed));
    EXPECT_EQ(parsed.GetName(), "Memory");
    for (std::size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(Text(restored, "v" + std::to_string(i)), texts[i]) << i;
        const ASVariant* w = restored.GetObjectVariable(static_cast<int>(i) - 3, "w", false);
        ASSERT_NE(w, nullptr) << i;
        EXPECT_EQ(w->AsString(), texts[i]) << i;
    }
    EXPECT_EQ(restored.TopScope()->GetGlobals().size(), texts.size());
    // The empty object is written, and reading it creates nothing.
    EXPECT_EQ(parsed.CountChildren("Object"), static_cast<int>(texts.size()) + 1);
    EXPECT_EQ(restored.TopScope()->GetObjects().count(100), 0u);

    // Order: globals by name, then objects by ascending uid.
    ASSERT_TRUE(parsed.EnterFirstChild());
    EXPECT_EQ(parsed.GetName(), "Variable");
    EXPECT_EQ(parsed.ReadString("name", ""), "v0");
    ASSERT_TRUE(parsed.NextSibling("Object"));
    EXPECT_EQ(parsed.ReadInt("uid", 0), -3);
}

TEST(GameMemory, ReadingSkipsUnnamedVariablesLetsLaterDuplicatesWinAndDefaultsUidToZero) {
    qrXML xml;
    ASSERT_TRUE(xml.Parse("<Memory>"
                          "<Variable name=\"a\">1</Variable><Variable>x</Variable>"
                          "<Variable name=\"a\"><![CDATA[2,3]]></Variable><Variable name=\"e\"/>"
                          "<Object uid=\"0\"><Variable name=\"p\">first</Variable></Object>"
                          "<Object><Variable name=\"q\">second</Variable></Object>"
                          "<Object uid=\"9\"/>"
                          "</Memory>"));
    vylGameMemoryManager memory;
    memory.PushScope();
    ASSERT_TRUE(memory.Load(&xml));
    EXPECT_EQ(memory.GetScopeCount(), 1);
    ASSERT_NE(memory.GetVariable("a", false), nullptr);
    EXPECT_EQ(memory.GetVariable("a", false)->AsString(), "2,3");
    EXPECT_FLOAT_EQ(memory.GetVariable("a", false)->AsVector2().y, 3.0f);
    EXPECT_EQ(Text(memory, "e"), "");
    EXPECT_EQ(memory.TopScope()->GetGlobals().size(), 2u);
    EXPECT_EQ(memory.GetObjectVariable(0, "p", false)->AsString(), "first");
    // The Object without a uid counts as uid 0 and adds to the object already read; it does not
    // replace it, since p is still there.
    EXPECT_EQ(memory.GetObjectVariable(0, "q", false)->AsString(), "second");
    EXPECT_EQ(memory.TopScope()->GetObjects().count(9), 0u);

    // A read that fails for lack of XML has still emptied the globals.
    EXPECT_FALSE(memory.TopScope()->Read(nullptr));
    EXPECT_TRUE(memory.TopScope()->GetGlobals().empty());
    EXPECT_FALSE(memory.TopScope()->Write(nullptr));
}

struct Changes : qrObserver<ASVariant> {
    void OnVariableChanged(ASVariant*) override { ++count; }
    int count = 0;
};

// Collects the warnings sent through the shared qrDebug instance for as long as it lives. Copying
// is ruled out because a copy would not be registered, yet its destructor would deregister.
struct Warnings : qrObserver<qrDebug> {
    Warnings() { qrDebug::Instance()->AddObserver(this); }
    ~Warnings() override { qrDebug::Instance()->RemoveObserver(this); }
    Warnings(const Warnings&) = delete;
    Warnings& operator=(const Warnings&) = delete;
    void OnDebugMessage(const std::string& text, int type) override {
        if (type == qrDebug::kWarning) texts.push_back(text);
    }
    std::vector<std::string> texts;
};

// A value marked as base64 is decoded; one that cannot be (another encoding, damaged base64, more
// than memory holds, which is not decoded at all) is left out with a warning, and the rest is
// read. Without the mark a value is read as it stands, however it looks.
TEST(GameMemory, EncodedValuesAreDecodedAndDamagedOnesLeftOutWithAWarning) {
    const storytest::LoweredMemoryBound bound(4096);
    vylGameMemoryManager memory;
    const Warnings warnings;
    // 4096 / 3 * 4 + 4 is 1365 * 4 + 4 = 5464 characters, which decode to 5464 / 4 * 3 = 4098
    // bytes, 2 past the bound. "A" belongs to the alphabet, so the length is the sole reason to
    // refuse it.
    const std::string big(4096 / 3 * 4 + 4, 'A'); // decodes to more than the bound
    // QUI= decodes to two bytes and QQ== to one. QR== is refused because R is 17, binary 010001,
    // and its last four bits, which no byte uses, are not zero; Q is 16 and leaves them zero. QUJ
    // is refused as its length is no multiple of 4.
    const struct {
        const char* label;
        std::string variable;
        std::optional<std::string> value; // none: left out
    } cases[] = {
        {"plain", "<Variable name=\"a\">QUJD</Variable>", "QUJD"},
        {"encoded", "<Variable name=\"a\" encoding=\"base64\">QUJD</Variable>", "ABC"},
        {"padded once", "<Variable name=\"a\" encoding=\"base64\"><![CDATA[QUI=]]></Variable>", "AB"},
        {"padded twice", "<Variable name=\"a\" encoding=\"base64\">QQ==</Variable>", "A"},
        {"empty", "<Variable name=\"a\" encoding=\"base64\"/>", ""},
        {"NUL", "<Variable name=\"a\" encoding=\"base64\">AEEA</Variable>", std::string("\0A\0", 3)},
        {"other encoding", "<Variable name=\"a\" encoding=\"hex\">41</Variable>", std::nullopt},
        {"cut short", "<Variable name=\"a\" encoding=\"base64\">QUJ</Variable>", std::nullopt},
        {"outside the alphabet", "<Variable name=\"a\" encoding=\"base64\">QU*D</Variable>", std::nullopt},
        {"line break", "<Variable name=\"a\" encoding=\"base64\">QUJD\nQUJD</Variable>", std::nullopt},
        {"padding inside", "<Variable name=\"a\" encoding=\"base64\">QQ==QUJD</Variable>", std::nullopt},
        {"three pads", "<Variable name=\"a\" encoding=\"base64\">Q===</Variable>", std::nullopt},
        {"stray bits", "<Variable name=\"a\" encoding=\"base64\">QR==</Variable>", std::nullopt},
        {"past the bound", "<Variable name=\"a\" encoding=\"base64\">" + big + "</Variable>", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        qrXML xml;
        // The same element stands among the globals and in object 2, so a refused value gives two
        // warnings. The variable b shows that its neighbours are still read.
        ASSERT_TRUE(xml.Parse("<Memory><Variable name=\"b\">kept</Variable>" + c.variable +
                              "<Object uid=\"2\">" + c.variable + "</Object></Memory>"));
        const std::size_t warned = warnings.texts.size();
        ASSERT_TRUE(memory.Load(&xml));
        EXPECT_EQ(Text(memory, "b"), "kept");
        const ASVariant* object = memory.GetObjectVariable(2, "a", false);
        if (c.value) {
            EXPECT_EQ(Text(memory, "a"), *c.value);
            ASSERT_NE(object, nullptr);
            EXPECT_EQ(object->AsString(), *c.value);
            EXPECT_EQ(warnings.texts.size(), warned);
            continue;
        }
        EXPECT_EQ(Text(memory, "a"), "(absent)");
        EXPECT_EQ(object, nullptr);
        ASSERT_EQ(warnings.texts.size(), warned + 2);
        // rfind with position 0 can match at the start alone, so this tests for a prefix; the
        // reason after the colon is left open.
        EXPECT_EQ(warnings.texts.back().rfind("The variable a of game memory is left out: ", 0), 0u)
            << warnings.texts.back();
    }
}

// Whoever adds to game memory (a loaded file, an action, a copy for the console), it holds no
// more than its bound (lowered here): what would pass it is left out or not taken, and what is
// let go of makes room again.
TEST(GameMemory, WhatMemoryHoldsStaysWithinItsBound) {
    constexpr std::size_t kBound = 4096;
    const storytest::LoweredMemoryBound bound(kBound);
    vylGameMemoryManager memory;
    const Warnings warnings;
    std::string text = "<Memory>";
    // 100 values of 50 characters are 5000 bytes, already more than 4096 without the names, so
    // some must be left out whatever else the budget counts.
    for (int i = 0; i < 100; ++i)
        text += "<Variable name=\"v" + std::to_string(i) + "\">" + std::string(50, 'x') + "</Variable>";
    text += "<Object uid=\"3\"><Variable name=\"o\">y</Variable></Object></Memory>";
    qrXML xml;
    ASSERT_TRUE(xml.Parse(text));
    ASSERT_TRUE(memory.Load(&xml));
    const std::size_t kept = memory.TopScope()->GetGlobals().size();
    EXPECT_GT(kept, 0u);
    EXPECT_LT(kept, 100u);
    EXPECT_TRUE(memory.TopScope()->GetObjects().empty());
    EXPECT_LE(memory.TopScope()->GetBudget().GetHeld(), kBound);
    ASSERT_EQ(warnings.texts.size(), 1u); // once while memory stays full
    EXPECT_EQ(warnings.texts[0].rfind("Game memory is full", 0), 0u) << warnings.texts[0];

    // Full: no new variable, no value that would pass the bound (and nobody told of one).
    ASVariant* first = memory.GetVariable("v0", false);
    ASSERT_NE(first, nullptr);
    Changes changes;
    first->AddObserver(&changes);
    // Either call would go past the bound by itself, so both are refused whole: the 50 characters
    // stay as they were, with nothing cut or half appended.
    first->SetString(std::string(kBound, 'z'));
    first->AppendText(std::string(kBound, 'z'));
    EXPECT_EQ(first->AsString(), std::string(50, 'x'));
    EXPECT_EQ(changes.count, 0);
    first->RemoveObserver(&changes);
    EXPECT_EQ(memory.GetVariable("new", true), nullptr);
    EXPECT_EQ(memory.GetObjectVariable(5, "new", true), nullptr);
    EXPECT_EQ(memory.TopScope()->GetObjects().count(5), 0u);

    // The console's copy holds the same; what is let go of makes room.
    memory.PushScope();
    EXPECT_EQ(memory.TopScope()->GetGlobals().size(), kept);
    memory.PopScope();
    // Frees the 50 characters of v0 and whatever else was counted for it, which is room enough for
    // a new empty variable.
    ASSERT_TRUE(memory.EraseVariable("v0"));
    EXPECT_NE(memory.GetVariable("new", true), nullptr);
    memory.Reset();
    EXPECT_EQ(memory.TopScope()->GetBudget().GetHeld(), 0u);
}

TEST(GameMemory, LettingGoOfAVariableTellsItsObserversAndSparesItsHolders) {
    vylGameMemoryManager memory;
    Destroyed observer;
    ASVariant* held = memory.GetVariable("held", true);
    held->SetString("kept");
    // Memory holds one reference and this adds a second. Erasing gives back memory's own, so the
    // count below is 1 and the variable lives until Release.
    held->AddRef(); // a script or a link keeps it
    held->AddObserver(&observer);
    EXPECT_TRUE(memory.EraseVariable("held"));
    EXPECT_EQ(observer.count, 1);
    EXPECT_EQ(held->AsString(), "kept"); // detached, not dangling
    EXPECT_EQ(held->GetRefCount(), 1);
    EXPECT_EQ(memory.GetVariable("held", false), nullptr);
    held->Release();
    // The last release ends the variable without a second notice, since its observers were already
    // told when memory let go.
    EXPECT_EQ(observer.count, 1);

    // Popping a scope, replacing by a read, resetting and destroying tell them too.
    memory.PushScope();
    memory.GetVariable("top", true)->AddObserver(&observer);
    memory.PopScope();
    EXPECT_EQ(observer.count, 2);
    memory.GetVariable("r", true)->AddObserver(&observer);
    // Two watched variables, so the read takes the count from 2 to 4. The text defines r again,
    // but as a new variable, which is why the observer is attached once more before the reset.
    memory.GetObjectVariable(4, "r", true)->AddObserver(&observer);
    qrXML xml;
    ASSERT_TRUE(xml.Parse("<Memory><Variable name=\"r\">new</Variable></Memory>"));
    memory.TopScope()->Read(&xml);
    EXPECT_EQ(observer.count, 4);
    memory.GetVariable("r", true)->AddObserver(&observer);
    memory.Reset();
    EXPECT_EQ(observer.count, 5);
    {
        vylGameMemoryManager dying;
        dying.GetVariable("d", true)->AddObserver(&observer);
    }
    EXPECT_EQ(observer.count, 6);
}

TEST(GameMemory, AnObserverMayLookItsVariableUpAgainWhileMemoryLetsGoOfIt) {
    // Like a text showing "$score": told that its variable went, it asks memory again.
    struct Follower : qrObserver<ASVariant> {
        // Asks memory for the variable by name from within the notice. Memory must have taken the
        // old one out by then, or this would find the variable that is going. The new one is
        // observed in turn, and told < 5 ends the chain: four notices come from the calls below
        // and the fifth from memory being destroyed, after which nothing is attached any more.
        void OnVariableDestroyed(ASVariant*) override {
            ++told;
            current = memory->GetVariable("score", true);
            if (told < 5) current->AddObserver(this);
        }
        vylGameMemoryManager* memory = nullptr;
        ASVariant* current = nullptr;
        int told = 0;
    } follower;
    // Declared after follower and so destroyed before it, which keeps follower alive for the last
    // notice.
    vylGameMemoryManager memory;
    follower.memory = &memory;
    follower.current = memory.GetVariable("score", true);
    follower.current->AddObserver(&follower);

    memory.Reset();
    EXPECT_EQ(follower.told, 1);
    // The variable made during the reset must survive it: the lookup creates nothing and still
    // finds the same address.
    EXPECT_EQ(follower.current, memory.GetVariable("score", false));
    memory.EraseVariable("score");
    EXPECT_EQ(follower.current, memory.GetVariable("score", false));
    memory.PopAllScopes();
    EXPECT_EQ(follower.current, memory.GetVariable("score", false));
    memory.TopScope()->Clear();
    EXPECT_EQ(follower.told, 4);
    EXPECT_EQ(follower.current, memory.GetVariable("score", false));
    follower.current->SetString("1");
}

} // namespace
