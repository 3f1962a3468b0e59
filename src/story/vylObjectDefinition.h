// The XML definition of one story object, kept small: its element printed on one line, read
// back into a cursor where the whole of it is needed (building the live object, saving, listing
// its pictures). A cursor holds a document of its own, and TinyXML-2 takes some 8 KB for the
// smallest; a page keeps a definition for each of its objects, on stage or not, so a page of
// 20,000 pictures held 160 MB in cursors where its text takes under 2 MB.
//
// Scripts write single attributes (a position, every frame): those are kept aside, in the
// order they were first written, and go into the text the next time it is read, so a write
// costs no parse.
//
// It also counts the scene objects that building it makes (the element itself and every element
// inside it named like an object type), which is what a scene's bound counts. Leans on the XML
// cursor and the object type registry.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class qrXML;

class vylObjectDefinition {
public:
    // An empty element named `rootName`.
    explicit vylObjectDefinition(const std::string& rootName);

    // A copy of the cursor's current element; none when it is on no element. The cursor is
    // left where it was.
    void Assign(qrXML& cursor);
    bool HasElement() const { return !text_.empty(); }
    // The element's name; "" without one.
    std::string GetName() const;
    // A cursor on a copy of the element (the writes kept aside made in it); null without one.
    std::unique_ptr<qrXML> Open() const;
    // Sets the attribute as qrXML::WriteString does (replaced where it stands, else appended).
    // Nothing without an element.
    void WriteAttribute(const std::string& name, const std::string& text);
    // The scene objects the element makes, 0 without one.
    std::size_t GetSceneObjectCount() const { return sceneObjects_; }

    // The same count for an element not kept: the cursor's current one (left where it was).
    static std::size_t CountSceneObjects(qrXML& cursor);

private:
    // The element as text, "" for none; the writes that it does not hold yet.
    mutable std::string text_;
    mutable std::vector<std::pair<std::string, std::string>> writes_;
    std::size_t sceneObjects_ = 1;
};
