// The player's saved games: one save file per slot ("Save%d.sav") in the save folder, slot 0
// the quick save and slots 1 to 99 ordinary saves. It keeps a summary of every save file of
// the running project (slot -> vylGameStateInfo, with the stage picture registered as the
// generated texture "GameStateThumbnail#<slot>"), writes a save file with its index and two
// pictures, and restores a saved game into the running story.
//
// A save replaces its file whole or not at all. A load reads and checks everything it needs
// before it changes anything, so a file that cannot be loaded leaves the game as it was. Save
// files are outside input: a damaged or foreign file is skipped by the scan, never trusted.
// Leans on the story application (player, stage, camera), the thumbnail renderer, the save
// file format and the asset manager. Window thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "story/gamestate/vylGameStateInfo.h"
#include "story/gamestate/vylGameStateProvider.h"
#include "story/gamestate/vylSavedContexts.h"

class qrTexture;
class qrXML;
class vylPage;
class vylStoryHost;
class vylZipReader;

class vylWxGameStateProvider : public vylGameStateProvider {
public:
    static constexpr int kQuickSaveSlot = 0;
    static constexpr int kLastSlot = 99;
    static constexpr const char* kDefaultFolder = "Save/";
    // The pictures' sizes: the story's thumbnail texture and the list's picture.
    static constexpr unsigned kTextureSize = 256;
    static constexpr unsigned kListWidth = 80;
    static constexpr unsigned kListHeight = 60;

    vylWxGameStateProvider();
    ~vylWxGameStateProvider() override;
    vylWxGameStateProvider(const vylWxGameStateProvider&) = delete;
    vylWxGameStateProvider& operator=(const vylWxGameStateProvider&) = delete;

    // The file name of a slot's save ("Save3.sav").
    static std::string FileName(int slot);

    // Rebuilds the summaries from the "*.sav" files of the folder (a path ending in "/"). The
    // project id -1 takes every project's saves.
    void Scan(const std::string& folder, int projectId);
    // Adds one save file's summary. False for a file that is missing, damaged, without a slot
    // from 0 to 99, or of another project (whose slot is still noted as taken). Of two files
    // claiming one slot the later stamp wins, then the name that sorts first.
    bool ReadStateHeader(const std::string& path, int projectId);
    // The picture "thumb_texture.png" of a save file as a new texture; null when it cannot be
    // read ("Failed to load %s" in the log, with the reason), is larger than the player writes
    // it (refused from its header) or does not decode.
    qrTexture* LoadThumbnail(const std::string& path);
    // The lowest slot from 1 to 99 that no save file takes (of any project, readable or not);
    // -1 when there is none.
    int FirstFreeSlot() const;

    bool HasState(int slot) override;
    vylGameStateInfo* GetStateInfo(int slot) override;
    // False while no story plays, without a current page, for a slot outside 0 to 99, or when
    // the file cannot be written (then "Unable to save game" is shown and the previous file
    // and summary stay).
    bool Save(int slot, const std::string& title) override;
    // False, with nothing changed, while no story plays, without a summary of this project,
    // when the saved page or scene is missing, when an object of the scene cannot be rebuilt,
    // or when its actors are not members of the cast on objects of the saved scene, one object
    // each.
    bool Load(int slot) override;
    // Whether Load would restore the slot: every check it makes before it changes anything. What
    // it read and matched of the save serves the load that follows, while the slot's save and the
    // story's pages stay as they were (a script asks, and its load comes at the end of the frame).
    bool CanLoad(int slot) override;

    const std::map<int, vylGameStateInfo>& GetStates() const { return states_; }
    const std::string& GetFolder() const { return folder_; }
    int GetProjectId() const { return projectId_; }

private:
    // As LoadThumbnail, from the save file already open.
    qrTexture* LoadThumbnail(const std::shared_ptr<const vylZipReader>& zip, const std::string& path);
    // What a load of a slot restores: its index, the page it names and what its "Actions" run on
    // that page's lists.
    struct Restoration {
        std::unique_ptr<qrXML> index;
        vylPage* page = nullptr;
        vylSavedContexts contexts;
    };
    // What CanLoad found of a slot, and what it stays true for.
    struct Checked {
        int slot = -1;
        std::uint64_t document = 0;
        const vylStoryHost* story = nullptr;
        std::uint64_t pageChanges = 0;
        std::unique_ptr<Restoration> restoration;
    };

    // The slot's restoration when it can be restored into the playing story as it stands; null
    // (the reason logged) when it cannot. Changes nothing.
    std::unique_ptr<Restoration> Restorable(int slot);
    // What CanLoad found of the slot, when it is still true; taken.
    std::unique_ptr<Restoration> TakeChecked(int slot);
    // The checks of a restoration that the story's state decides from one moment to the next.
    bool StillRestorable(const Restoration& restoration, const std::string& file) const;
    // The summary replaces the slot's unless that one is of another file that wins the slot.
    bool Keeps(const vylGameStateInfo& held, const vylGameStateInfo& candidate) const;

    std::map<int, vylGameStateInfo> states_;
    // Slots that save files of other projects claim, found by the last scan.
    std::set<int> foreignSlots_;
    std::string folder_ = kDefaultFolder;
    int projectId_ = -1;
    Checked checked_;
};
