// The XML cursor: owns one document and points at one element of it. It moves to children,
// siblings and the parent, adds children and text, and reads and writes the current
// element's attributes in the value formats every file of the system shares:
//   ints "%d"; floats "%g" (a "%" divides by 100); angles in radians unless a "d" marks
//   degrees; booleans "true"/"false"; vectors "%g,%g[,%g[,%g]]"; colours "#RRGGBB" or
//   "#AARRGGBB"; dimensions with per-component "%".
// Nothing fails loudly: without a document or cursor, reads give their defaults and writes
// return false. TinyXML-2 parses and prints underneath; nothing else in the program does.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/qrColor.h"
#include "core/qrDimension.h"
#include "core/qrMath.h"

namespace tinyxml2 {
class XMLAttribute;
class XMLDocument;
class XMLElement;
class XMLNode;
} // namespace tinyxml2

class qrXML {
public:
    // The most nodes a parsed document may hold: elements, runs of text, CDATA sections,
    // comments, declarations and other "<!" tags, each of which TinyXML-2 builds as a node. The
    // largest of the program's files, a story's index, takes about 75 bytes of text an element
    // (the sample story holds some 500 in 39 KB) and rarely more than one text a few elements,
    // so an index would need some 100 MB of text to reach this. Each node costs TinyXML-2 over a
    // hundred bytes and its time to build, and empty elements or comments compress to almost
    // nothing: tens of millions of them fit a download of a hundred kilobytes.
    static constexpr std::size_t kMaxNodes = 2'000'000;

    qrXML();
    // A new document with an empty root element of that name; the cursor on the root.
    explicit qrXML(const std::string& rootName);
    // A deep copy of the other's current element as the root of a new document.
    qrXML(const qrXML& other);
    qrXML& operator=(const qrXML& other);
    virtual ~qrXML();

    bool Create(const std::string& rootName);
    void Assign(const qrXML& other);
    // On failure there is no document afterwards; GetError says why. The whole text is read
    // (a NUL byte fails), elements nested deeper than TinyXML-2's limit (100) fail the parse
    // instead of exhausting the stack, and so does a tag of more than 1000 attributes (the
    // parser's time grows with the square of their number) or a document of more than kMaxNodes
    // nodes; both are counted before parsing. LoadFile reads regular files only.
    bool Parse(const std::string& text);
    // The nodes Parse counts in a text before parsing it (up to a little past kMaxNodes), so
    // that a writer can tell whether what it writes will be read back.
    static std::size_t CountNodes(const std::string& text);
    // Whether the text is well-formed UTF-8 of characters XML allows (tab, line feed, carriage
    // return, and U+0020 on but for the surrogates, U+FFFE and U+FFFF). Anything else a reader
    // refuses, or TinyXML-2 cuts off (a NUL byte) or passes on only because it checks nothing.
    static bool IsXmlText(const std::string& text);
    bool LoadFile(const std::string& path);
    const std::string& GetError() const { return error_; }
    // The line of the document where parsing failed; 0 when no line is to blame.
    int GetErrorLine() const { return errorLine_; }
    // The whole tree from the root, tab-indented, without the declaration.
    std::string ToString() const;
    // The current element and everything in it, nothing added between its nodes: the smallest
    // text that Parse reads back as the same element (carriage returns and texts of white space
    // alone written as references; a CDATA section holding a carriage return comes back as
    // text). "" without an element.
    std::string ElementToString() const;
    // Cursor to the root, every child of the root deleted.
    bool ClearRoot();

    bool HasDocument() const;
    bool HasElement() const;

    bool EnterFirstChild();
    bool EnterChild(const std::string& name);
    bool NextElement();
    // "?" any name; "" the current element's name.
    bool NextSibling(const std::string& name);
    bool LeaveChild();
    bool AddChild(const std::string& name);

    int CountChildren(const std::string& name) const;
    bool InsertCopy(const qrXML& other, bool enter);
    bool ReplaceWith(const qrXML& other);
    // The current element takes copies of the other's current element's attributes (each
    // replacing one of the same name) and children, after its own; its name stays.
    bool CopyContent(const qrXML& other);
    // Text after the element's content; as CDATA a text holding "]]>" is split into sections
    // that GetText joins again.
    bool AddText(const std::string& text, bool cdata);
    std::string GetName() const;
    // The text nodes (plain or CDATA) that open the element, joined; "" when it opens with an element.
    std::string GetText() const;

    bool HasAttribute(const std::string& name) const;
    bool QueryString(const std::string& name, std::string& out) const;
    bool IsPercent(const std::string& name) const;

    std::string ReadString(const std::string& name, const std::string& def) const;
    int ReadInt(const std::string& name, int def) const;
    float ReadFloat(const std::string& name, float def) const;
    float ReadAngle(const std::string& name, float def) const;
    bool ReadBool(const std::string& name, bool def) const;
    qrVector2 ReadVector2(const std::string& name, const qrVector2& def) const;
    qrVector3 ReadVector3(const std::string& name, const qrVector3& def) const;
    qrVector4 ReadVector4(const std::string& name, const qrVector4& def) const;
    qrColor ReadColor(const std::string& name, const qrColor& def) const;
    qrDimension ReadDimension(const std::string& name, const qrVector4& def) const;

    bool WriteString(const std::string& name, const std::string& value);
    bool WriteInt(const std::string& name, int value);
    bool WriteFloat(const std::string& name, float value);
    bool WriteBool(const std::string& name, bool value);
    bool WriteBoolIfTrue(const std::string& name, bool value);
    bool WriteBoolIfFalse(const std::string& name, bool value);
    bool WriteVector2(const std::string& name, const qrVector2& value);
    bool WriteVector3(const std::string& name, const qrVector3& value);
    bool WriteVector4(const std::string& name, const qrVector4& value);
    bool WriteColor(const std::string& name, const qrColor& value);
    bool WriteDimension(const std::string& name, const qrDimension& value);
    bool WriteDimensionPair(const std::string& name, const qrDimension& value);
    // Floats and vectors written through this cursor from now on carry nine significant digits,
    // which read back as the very float written ("%g" keeps six): for numbers a reader goes on
    // from as play would have (a view a script keeps stepping). Off for a new cursor.
    void SetExactNumbers(bool exact) { exactNumbers_ = exact; }

    // Value-format helpers shared with code that parses attribute-like text itself.
    static float ParseFloatText(const std::string& text);
    static float ParseAngleText(const std::string& text);
    static qrVector4 ParseVector4Text(const std::string& text);

private:
    tinyxml2::XMLElement* Element() const;
    void Reset();
    bool AfterParse(int result);
    // The components joined by commas, each as the cursor writes a float.
    std::string FormatNumbers(std::initializer_list<float> values) const;
    // The value of the current element's attribute of that name, or null.
    const char* FindValue(const std::string& name) const;
    // Every change of the document's structure or attributes; the index below is kept only
    // while none happened (a new element may take the address of a deleted one).
    void Changed() { ++generation_; }

    std::unique_ptr<tinyxml2::XMLDocument> doc_;
    tinyxml2::XMLNode* current_ = nullptr; // an element, or the document node after leaving the root
    std::string error_;
    int errorLine_ = 0;
    // The current element's attribute names, gathered at the first lookup after the cursor
    // moved or the document changed. Loading reads dozens of attributes of every element, and
    // TinyXML-2 finds each one by comparing its name with every name before it.
    struct IndexedAttribute {
        std::string_view name;
        const tinyxml2::XMLAttribute* attribute;
    };
    mutable std::vector<IndexedAttribute> index_;
    mutable const tinyxml2::XMLElement* indexed_ = nullptr;
    mutable unsigned indexedGeneration_ = 0;
    unsigned generation_ = 0;
    bool exactNumbers_ = false;
};
