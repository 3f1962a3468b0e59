// Helpers of the story-structure tests: a story player stand-in that says whether a story
// plays, elements parsed from text, the engine's scene-object types registered once, the texts
// of a length under an object, saved contexts as older players wrote them, and game memory's, a
// scene's and the texts' layouts' bounds lowered for a test.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <regex>
#include <string>

#include "app/qrEngineObjectTypes.h"
#include "core/qrXML.h"
#include "scene/qrObjectTypeRegistry.h"
#include "story/vylActionRunner.h"
#include "story/vylMemoryScope.h"
#include "story/vylScene.h"
#include "story/vylStoryPlayerLink.h"
#include "text/qrLaidOutText.h"
#include "text/qrTextBase.h"

namespace storytest {

// Installed while it lives.
class TestPlayer : public vylStoryPlayerLink {
public:
    explicit TestPlayer(bool isRunning = true) : running(isRunning) { SetCurrent(this); }
    ~TestPlayer() override { SetCurrent(nullptr); }
    bool IsRunning() const override { return running; }
    vylPage* GetPreviousPage() const override { return previous; }
    vylActionRunner* GetActionRunner() override { return &runner; }

    bool running;
    vylPage* previous = nullptr;
    vylActionRunner runner;
};

inline qrXML Parse(const std::string& text) {
    qrXML xml;
    EXPECT_TRUE(xml.Parse(text)) << xml.GetError();
    return xml;
}

// How often `part` stands in the text (overlapping finds counted).
inline std::size_t CountOf(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// The texts of `bytes` bytes in the tree under the object.
inline int TextsOf(const qrObject& object, std::size_t bytes) {
    const auto* text = dynamic_cast<const qrTextBase*>(&object);
    int count = text && text->GetText().size() == bytes ? 1 : 0;
    for (const qrObject* child : object.GetChildren())
        count += TextsOf(*child, bytes);
    return count;
}

// Saved contexts as players before this one wrote them: without the names of the page's lists.
inline std::string WithoutListNames(const std::string& contexts) {
    static const std::regex names(R"re( list="(page|thread)"( thread="[0-9]+")?)re");
    return std::regex_replace(contexts, names, "");
}

inline void RegisterObjectTypes() {
    if (!qrObjectTypeRegistry::IsRegistered("Group")) RegisterEngineObjectTypes();
}

// Game memory's bound for the scopes made while it lives (rather than fill 64 MB).
class LoweredMemoryBound {
public:
    explicit LoweredMemoryBound(std::size_t bytes) { vylMemoryScope::SetMaxBytes(bytes); }
    ~LoweredMemoryBound() { vylMemoryScope::SetMaxBytes(vylMemoryScope::kMaxBytes); }
    LoweredMemoryBound(const LoweredMemoryBound&) = delete;
    LoweredMemoryBound& operator=(const LoweredMemoryBound&) = delete;
};

// The most objects a scene holds while it lives (rather than build 20,000).
class LoweredSceneBound {
public:
    explicit LoweredSceneBound(std::size_t objects) { vylScene::SetMaxSceneObjects(objects); }
    ~LoweredSceneBound() { vylScene::SetMaxSceneObjects(vylScene::kMaxSceneObjects); }
    LoweredSceneBound(const LoweredSceneBound&) = delete;
    LoweredSceneBound& operator=(const LoweredSceneBound&) = delete;
};

// What the texts may lay out together while it lives (rather than lay out 256 MB).
class LoweredTextBound {
public:
    explicit LoweredTextBound(std::size_t bytes) { qrLaidOutText::SetLimit(bytes); }
    ~LoweredTextBound() { qrLaidOutText::SetLimit(qrLaidOutText::kMaxBytes); }
    LoweredTextBound(const LoweredTextBound&) = delete;
    LoweredTextBound& operator=(const LoweredTextBound&) = delete;
};

} // namespace storytest
