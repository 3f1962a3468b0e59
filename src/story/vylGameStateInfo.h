// The summary of one saved game that a saved-game provider keeps per occupied slot: title,
// description, a copy of the saved index document, the thumbnail, where it lies, the story it
// belongs to and when it was written.
#pragma once

#include <memory>
#include <string>

#include "story/vylDateTime.h"

class qrTexture;
class qrXML;

class vylGameStateInfo {
public:
    vylGameStateInfo();
    // Copies everything; the document deeply.
    vylGameStateInfo(const vylGameStateInfo& other);
    vylGameStateInfo& operator=(const vylGameStateInfo& other);
    vylGameStateInfo(vylGameStateInfo&& other) noexcept;
    vylGameStateInfo& operator=(vylGameStateInfo&& other) noexcept;
    ~vylGameStateInfo();

    void Assign(const vylGameStateInfo& other);
    // A deep copy of the cursor's element (its whole document from there); null leaves none.
    void SetDocument(const qrXML* document);
    // The document itself, kept as it is (null leaves none).
    void TakeDocument(std::unique_ptr<qrXML> document);
    qrXML* GetDocument() const { return document_.get(); }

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
    std::unique_ptr<qrXML> document_;
};
