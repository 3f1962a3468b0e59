// The engine's "Audio" asset: a name and the path of a sound file. Nothing is opened at load;
// the audio manager plays the file (the story layer registers a richer audio asset over it).
#pragma once

#include <string>

#include "assets/qrResource.h"

class qrAudio : public qrResource {
public:
    static qrResource* Create() { return new qrAudio(); }

    std::string GetTypeName() const override { return "Audio"; }
    // Reads "name" and "src", replaced by "source" when present; false only for a null cursor.
    bool Load(qrXML* cursor) override;
    bool Save(qrXML* cursor) override;

    std::string GetSource() const { return source_; }

protected:
    std::string source_;
};
