// The XML definition of one story object, kept small: its element printed on one line, read
// back into a cursor where the whole of it is needed (building the live object, saving, listing
// its pictures). A cursor holds a document of its own, and TinyXML-2 takes some 8 KB for the
// smallest; a page keeps a definition for each of its objects, on stage or not, so a page of
// 20,000 pictures held 160 MB in cursors where its text takes under 2 MB.
//
// Scripts write single attributes (a position, every frame): those are kept aside, in the
// order they were first written, and go into the text the next time it is read, so a write
// costs no parse. Leans on the XML cursor alone.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

class qrXML;

class vylObjectDefinition {
public:
    // An empty element named `rootName`.
    explicit vylObjectDefinition(const std::string& rootName);

    // A copy of the cursor's current element; none when it is on no element.
    void Assign(const qrXML& cursor);
    bool HasElement() const { return !text_.empty(); }
    // The element's name; "" without one.
    std::string GetName() const;
    // A cursor on a copy of the element (the writes kept aside made in it); null without one.
    std::unique_ptr<qrXML> Open() const;
    // Sets the attribute as qrXML::WriteString does (replaced where it stands, else appended).
    // Nothing without an element.
    void WriteAttribute(const std::string& name, const std::string& text);

private:
    // The element as text, "" for none; the writes that it does not hold yet.
    mutable std::string text_;
    mutable std::vector<std::pair<std::string, std::string>> writes_;
};
