// The textures that building objects from their XML loads, in the order the build loads them:
// those the elements name ("texture"), and those of the animations they name, read from the
// catalog's definitions; each texture once. Actions and threads load theirs when they run, not
// when their page is put on stage, so their elements are passed over; a bitmap font takes its
// pages as its glyphs are first drawn, so they are left out too. Nothing is loaded here: the
// list is what a prefetch of pictures is given.
#pragma once

#include <set>
#include <string>
#include <vector>

class qrXML;

class qrPictureCollector {
public:
    // An empty name, and a name already listed (in any case), adds nothing.
    void AddTexture(const std::string& name);
    // The element under the cursor and its descendants; the cursor comes back.
    void CollectFromXml(qrXML& cursor);

    const std::vector<std::string>& GetNames() const { return names_; }

private:
    // The textures of a catalog definition; each is walked once, so one that names itself ends.
    void CollectFromEntry(const std::string& type, const std::string& name);

    std::vector<std::string> names_;
    std::set<std::string> listed_;  // texture keys
    std::set<std::string> entries_; // catalog keys walked
};
