// The summary of one saved game that a saved-game provider keeps per occupied slot: title,
// description, a copy of the saved index document, the thumbnail, where it lies, the story it
// belongs to and when it was written. The index is kept as its text, read into a cursor when it
// is asked for: a provider keeps one for every slot, and a cursor's document of a page of many
// objects takes some five times its text.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "story/gamestate/vylDateTime.h"

class qrTexture;
class qrXML;

class vylGameStateInfo {
public:
    vylGameStateInfo();
    // Copies everything.
    vylGameStateInfo(const vylGameStateInfo& other);
    vylGameStateInfo& operator=(const vylGameStateInfo& other);
    vylGameStateInfo(vylGameStateInfo&& other) noexcept;
    vylGameStateInfo& operator=(vylGameStateInfo&& other) noexcept;
    ~vylGameStateInfo();

    void Assign(const vylGameStateInfo& other);
    // A copy of the cursor's element (its whole document from there); null leaves none.
    void SetDocument(const qrXML* document);
    bool HasDocument() const { return !document_.empty(); }
    // A cursor on a copy of the document; null without one.
    std::unique_ptr<qrXML> GetDocument() const;
    // A number of the process's own for each document set: what was read from one stays true of
    // the summary while its serial does.
    std::uint64_t GetDocumentSerial() const { return serial_; }

    std::string title;
    // Left empty by the player's provider.
    std::string description;
    // Not owned: the asset manager's generated texture.
    qrTexture* thumbnail = nullptr;
    std::string filePath;
    int storyUid = -1;
    int slot = 0;
    vylDateTime stamp;

private:
    std::string document_; // the element's text, "" for none
    std::uint64_t serial_ = 0;
};
