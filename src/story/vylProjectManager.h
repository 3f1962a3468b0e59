// What a compiled story says about itself as a project, read from the root of "index.xml":
// name and author, the canvas size it was made for, the player options, meta entries, the
// initial game memory, asset bookkeeping and the project id that saved games carry. The
// player reads this part and never writes it. A process-wide singleton, made reset on first use.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "core/qrSingleton.h"
#include "core/qrXML.h"
#include "story/vylGameMemoryManager.h"
#include "story/vylPlayerSettings.h"

class qrXML;

class vylProjectManager : public qrSingleton<vylProjectManager> {
public:
    static constexpr const char* kProjectType = "Vyloria Visual Novel";
    // Files above this version come from a newer authoring tool.
    static constexpr float kMaxVersion = 1.8f;
    static constexpr int kDefaultCanvasWidth = 800;
    static constexpr int kDefaultCanvasHeight = 600;
    static constexpr int kMaxCanvasSize = 4096;

    // Every value back to its default, game memory reset.
    void Reset();
    // From the document's root element. False for another file type or a newer version (the
    // project stays reset); missing parts keep their defaults.
    bool Load(qrXML* root);

    bool GetMeta(const std::string& name, std::string& text) const;
    void RemoveMeta(const std::string& name);
    // Counts uses of a page's asset; project assets always answer 1 and are not counted.
    int AddAssetUse(const std::string& name, const std::string& type, int amount);
    // The file's "uid"; without one, a number derived from the project's content, so a story
    // keeps its saved games across runs. Drawn at random (once a run) when nothing was loaded.
    int GetProjectId();

    vylGameMemoryManager& GetGameMemory() { return memory_; }
    // Game memory back to one scope holding what the project's "Memory" gave (play starts from
    // it again every time).
    void RestoreInitialMemory();
    const std::string& GetName() const { return name_; }
    const std::string& GetAuthor() const { return author_; }
    int GetCanvasWidth() const { return canvasWidth_; }
    int GetCanvasHeight() const { return canvasHeight_; }
    const vylPlayerSettings& GetPlayerSettings() const { return settings_; }
    const std::map<std::string, std::string>& GetMetaEntries() const { return meta_; }
    const std::map<std::string, int>& GetAssetCounters() const { return counters_; }
    const std::set<std::string>& GetProjectAssets() const { return projectAssets_; }

private:
    friend class qrSingleton<vylProjectManager>;
    vylProjectManager();
    ~vylProjectManager();
    vylProjectManager(const vylProjectManager&) = delete;
    vylProjectManager& operator=(const vylProjectManager&) = delete;

    void ReadSettings(qrXML* root);
    void ReadMeta(qrXML* root);
    void ReadCounters(qrXML* root);
    void ReadProjectAssets(qrXML* root);

    vylGameMemoryManager memory_;
    // The top scope as Load left it, written as a "Memory" element; empty before a load.
    qrXML initialMemory_;
    std::map<std::string, int> counters_;
    std::set<std::string> projectAssets_;
    std::string name_;
    std::string author_;
    int canvasWidth_ = kDefaultCanvasWidth;
    int canvasHeight_ = kDefaultCanvasHeight;
    vylPlayerSettings settings_;
    std::map<std::string, std::string> meta_;
    float fileVersion_ = 0.0f;
    std::int32_t projectId_ = -1;
};
