// The XML cursor over TinyXML-2.
#include "core/qrXML.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "core/ContentFile.h"
#include "core/StringUtils.h"
#include "platform/win32/CRuntime.h"
#include "platform/win32/Unicode.h"

using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;
using tinyxml2::XMLNode;

namespace {

// Prints with one tab per level and "\n" line breaks.
class TabPrinter : public tinyxml2::XMLPrinter {
public:
    TabPrinter() : tinyxml2::XMLPrinter(nullptr, false, 0) {}

protected:
    void PrintSpace(int depth) override {
        for (int i = 0; i < depth; ++i)
            Write("\t");
    }
};

// Prints with nothing added between nodes, and what a parse would otherwise change as
// references: a carriage return anywhere (parsing turns it into a line feed), and a text of
// white space alone (parsing drops it; a saved game's text keeps a carriage return between
// CDATA sections that way).
class CompactPrinter : public tinyxml2::XMLPrinter {
public:
    CompactPrinter() : tinyxml2::XMLPrinter(nullptr, true) {}

    bool VisitEnter(const XMLElement& element, const tinyxml2::XMLAttribute* attribute) override {
        OpenElement(element.Name(), true);
        for (; attribute; attribute = attribute->Next()) {
            Putc(' ');
            Write(attribute->Name());
            Write("=\"");
            WriteEscaped(attribute->Value(), false);
            Putc('"');
        }
        return true;
    }

    bool Visit(const tinyxml2::XMLText& text) override {
        const std::string_view value = text.Value() ? text.Value() : "";
        const bool blank = value.find_first_not_of(" \t\n\r") == std::string_view::npos;
        if (value.find('\r') == std::string_view::npos && (text.CData() || !blank))
            return tinyxml2::XMLPrinter::Visit(text);
        SealElementIfJustOpened();
        WriteEscaped(value, blank);
        return true;
    }

private:
    void WriteEscaped(std::string_view text, bool blank) {
        for (const char c : text) {
            switch (c) {
            case '&':
                Write("&amp;");
                break;
            case '<':
                Write("&lt;");
                break;
            case '>':
                Write("&gt;");
                break;
            case '"':
                Write("&quot;");
                break;
            case '\r':
                Write("&#13;");
                break;
            case ' ':
            case '\t':
            case '\n':
                if (blank)
                    Write(c == ' ' ? "&#32;" : c == '\t' ? "&#9;" : "&#10;");
                else
                    Putc(c);
                break;
            default:
                Putc(c);
                break;
            }
        }
    }
};

// What a printer wrote, without the terminating zero its size counts.
std::string Printed(const tinyxml2::XMLPrinter& printer) {
    return std::string(printer.CStr(),
                       static_cast<std::size_t>(printer.CStrSize() > 0 ? printer.CStrSize() - 1 : 0));
}

// TinyXML-2 checks every attribute it reads against all the earlier ones of its element, so one
// element with a hundred thousand attributes takes minutes to parse. No element of the
// program's files has more than a few dozen: a document with a tag of more than this many is
// refused before it is parsed.
constexpr std::size_t kMaxAttributesPerTag = 1000;

// What a document would cost to parse, found in one pass over the text before parsing, the
// way TinyXML-2 reads it: between tags, white space is skipped and anything else up to the next
// "<" is a text node; a comment, a CDATA section, a declaration ("<?") and any other "<!" tag
// each make one node, read up to its end marker; a start tag makes an element, a closing tag
// nothing. "=" signs outside quotes in a tag are counted as its attributes.
struct NodeCounts {
    std::size_t nodes = 0;          // an upper bound of the nodes
    std::size_t mostAttributes = 0; // the most attributes of one tag, an upper bound
};

bool IsXmlSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

NodeCounts CountTextNodes(const std::string& text) {
    NodeCounts counts;
    std::size_t i = 0;
    const auto skipPast = [&text, &i](const char* end) {
        const std::size_t at = text.find(end, i);
        i = at == std::string::npos ? text.size() : at + std::strlen(end);
    };
    const auto startsWith = [&text, &i](const char* marker) {
        return text.compare(i, std::strlen(marker), marker) == 0;
    };
    // Past the bound the count goes no further: the document is refused either way.
    while (counts.nodes <= qrXML::kMaxNodes) {
        while (i < text.size() && IsXmlSpace(text[i]))
            ++i;
        if (i >= text.size()) break;
        if (text[i] != '<') {
            ++counts.nodes;
            i = std::min(text.find('<', i), text.size());
            continue;
        }
        // The markers in the order TinyXML-2 tries them.
        const char* const ends[][2] = {{"<?", "?>"}, {"<!--", "-->"}, {"<![CDATA[", "]]>"}, {"<!", ">"}};
        const auto* marked = std::find_if(std::begin(ends), std::end(ends),
                                          [&startsWith](const auto& pair) { return startsWith(pair[0]); });
        if (marked != std::end(ends)) {
            ++counts.nodes;
            i += std::strlen((*marked)[0]);
            skipPast((*marked)[1]);
            continue;
        }
        if (!startsWith("</")) ++counts.nodes;
        std::size_t attributes = 0;
        char quote = 0;
        for (++i; i < text.size(); ++i) {
            const char c = text[i];
            if (quote) {
                if (c == quote) quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '=') {
                ++attributes;
            } else if (c == '>') {
                ++i;
                break;
            }
        }
        counts.mostAttributes = std::max(counts.mostAttributes, attributes);
    }
    return counts;
}

std::string NewDocumentText(const std::string& rootName) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<" + rootName + ">\n</" + rootName + ">\n";
}

// Whether a "%" lies in text[from, to) (to may be npos).
bool PercentBetween(const std::string& text, std::size_t from, std::size_t to) {
    const std::size_t p = text.find('%', from);
    return p != std::string::npos && (to == std::string::npos || p < to);
}

// One component of a comma list starting at `from`, divided by 100 when its part holds "%".
float ComponentAt(const std::string& text, std::size_t from, std::size_t nextComma) {
    float value = static_cast<float>(win32::atof(text.c_str() + from));
    if (PercentBetween(text, from, nextComma)) value /= 100.0f;
    return value;
}

bool IsDegreeSetCharacter(char c) {
    // The decimal point belongs here too, so "45.5d" is 45.5 degrees.
    return (c >= '0' && c <= '9') || c == 'd' || c == 'D' || c == ',' || c == '\n' || c == '\r' ||
           c == '\t' || c == '-' || c == '+' || c == '.';
}

} // namespace

qrXML::qrXML() = default;

qrXML::qrXML(const std::string& rootName) {
    Create(rootName);
}

qrXML::qrXML(const qrXML& other) {
    Assign(other);
}

qrXML& qrXML::operator=(const qrXML& other) {
    if (this != &other) Assign(other);
    return *this;
}

qrXML::~qrXML() = default;

void qrXML::Reset() {
    Changed();
    current_ = nullptr;
    doc_.reset();
}

tinyxml2::XMLElement* qrXML::Element() const {
    return current_ ? current_->ToElement() : nullptr;
}

bool qrXML::HasDocument() const {
    return doc_ != nullptr;
}
bool qrXML::HasElement() const {
    return Element() != nullptr;
}

bool qrXML::AfterParse(int result) {
    if (result != tinyxml2::XML_SUCCESS || !doc_->RootElement()) {
        error_ = doc_->ErrorStr() ? doc_->ErrorStr() : "empty document";
        errorLine_ = doc_->ErrorLineNum();
        Reset();
        return false;
    }
    error_.clear();
    errorLine_ = 0;
    current_ = doc_->RootElement();
    return true;
}

bool qrXML::Create(const std::string& rootName) {
    return Parse(NewDocumentText(rootName));
}

void qrXML::Assign(const qrXML& other) {
    if (this == &other) return;
    Changed();
    const XMLElement* source = other.Element();
    auto doc = std::make_unique<XMLDocument>();
    XMLNode* root = nullptr;
    if (source) {
        root = source->DeepClone(doc.get());
        doc->InsertEndChild(root);
    }
    doc_ = std::move(doc);
    current_ = root;
}

std::size_t qrXML::CountNodes(const std::string& text) {
    return CountTextNodes(text).nodes;
}

bool qrXML::IsXmlText(const std::string& text) {
    const char* at = text.data();
    const char* const end = at + text.size();
    char32_t c = 0;
    while (at < end) {
        if (!DecodeUtf8(at, end, c)) return false;
        if (c < 0x20 ? c != '\t' && c != '\n' && c != '\r' : c == 0xFFFE || c == 0xFFFF) return false;
    }
    return true;
}

bool qrXML::Parse(const std::string& text) {
    Reset();
    errorLine_ = 0;
    // TinyXML-2 reads the text up to its first NUL byte, which well-formed XML never holds:
    // a document with one is refused rather than read in part.
    if (text.find('\0') != std::string::npos) {
        error_ = "NUL byte in the document";
        return false;
    }
    const NodeCounts counts = CountTextNodes(text);
    if (counts.mostAttributes > kMaxAttributesPerTag) {
        error_ = "an element with more than " + std::to_string(kMaxAttributesPerTag) + " attributes";
        return false;
    }
    if (counts.nodes > kMaxNodes) {
        error_ = "more than " + std::to_string(kMaxNodes) + " nodes";
        return false;
    }
    doc_ = std::make_unique<XMLDocument>();
    return AfterParse(doc_->Parse(text.data(), text.size()));
}

bool qrXML::LoadFile(const std::string& path) {
    Reset();
    errorLine_ = 0;
    std::vector<std::uint8_t> bytes;
    std::string why;
    if (!ReadContentFile(path, bytes, why)) {
        error_ = why; // the caller names the file
        return false;
    }
    return Parse(std::string(bytes.begin(), bytes.end()));
}

std::string qrXML::ToString() const {
    if (!doc_ || !doc_->RootElement()) return std::string();
    TabPrinter printer;
    doc_->RootElement()->Accept(&printer);
    return Printed(printer);
}

std::string qrXML::ElementToString() const {
    const XMLElement* element = Element();
    if (!element) return std::string();
    CompactPrinter printer;
    element->Accept(&printer);
    return Printed(printer);
}

bool qrXML::ClearRoot() {
    if (!doc_ || !doc_->RootElement()) return false;
    current_ = doc_->RootElement();
    current_->DeleteChildren();
    Changed();
    return true;
}

bool qrXML::EnterFirstChild() {
    if (!current_) return false;
    XMLElement* child = current_->FirstChildElement();
    if (!child) return false;
    current_ = child;
    return true;
}

bool qrXML::EnterChild(const std::string& name) {
    if (!current_) return false;
    XMLElement* child = current_->FirstChildElement(name.empty() ? nullptr : name.c_str());
    if (!child) return false;
    current_ = child;
    return true;
}

bool qrXML::NextElement() {
    XMLElement* element = Element();
    if (!element) return false;
    XMLElement* next = element->NextSiblingElement();
    if (!next) return false;
    current_ = next;
    return true;
}

bool qrXML::NextSibling(const std::string& name) {
    XMLElement* element = Element();
    if (!element) return false;
    const char* wanted = name == "?" ? nullptr : name.empty() ? element->Name() : name.c_str();
    XMLElement* next = element->NextSiblingElement(wanted);
    if (!next) return false;
    current_ = next;
    return true;
}

bool qrXML::LeaveChild() {
    if (!current_ || !current_->Parent()) return false;
    current_ = current_->Parent();
    return true;
}

bool qrXML::AddChild(const std::string& name) {
    if (!Element()) return false;
    XMLElement* child = doc_->NewElement(name.c_str());
    current_->InsertEndChild(child);
    Changed();
    current_ = child;
    return true;
}

int qrXML::CountChildren(const std::string& name) const {
    if (!current_) return 0;
    int count = 0;
    const char* wanted = name.empty() ? nullptr : name.c_str();
    for (const XMLElement* e = current_->FirstChildElement(wanted); e; e = e->NextSiblingElement(wanted))
        ++count;
    return count;
}

bool qrXML::InsertCopy(const qrXML& other, bool enter) {
    const XMLElement* source = other.Element();
    if (!current_ || !doc_ || !source) return false;
    XMLNode* copy = source->DeepClone(doc_.get());
    current_->InsertEndChild(copy);
    Changed();
    if (enter) current_ = copy;
    return true;
}

bool qrXML::ReplaceWith(const qrXML& other) {
    XMLElement* element = Element();
    const XMLElement* source = other.Element();
    if (!element || !source) return false;
    // Clone first: the other cursor may point into this very element.
    Changed();
    XMLElement* copy = source->DeepClone(doc_.get())->ToElement();
    element->SetName(copy->Name());
    while (const tinyxml2::XMLAttribute* attribute = element->FirstAttribute())
        element->DeleteAttribute(attribute->Name());
    for (const tinyxml2::XMLAttribute* a = copy->FirstAttribute(); a; a = a->Next())
        element->SetAttribute(a->Name(), a->Value());
    element->DeleteChildren();
    while (XMLNode* child = copy->FirstChild())
        element->InsertEndChild(child);
    doc_->DeleteNode(copy);
    return true;
}

bool qrXML::CopyContent(const qrXML& other) {
    XMLElement* element = Element();
    const XMLElement* source = other.Element();
    if (!element || !source) return false;
    // Clone first: the other cursor may point into this very element.
    XMLElement* copy = source->DeepClone(doc_.get())->ToElement();
    for (const tinyxml2::XMLAttribute* a = copy->FirstAttribute(); a; a = a->Next())
        element->SetAttribute(a->Name(), a->Value());
    while (XMLNode* child = copy->FirstChild())
        element->InsertEndChild(child);
    doc_->DeleteNode(copy);
    return true;
}

bool qrXML::AddText(const std::string& text, bool cdata) {
    if (!Element()) return false;
    Changed();
    const auto add = [this, cdata](const std::string& part) {
        tinyxml2::XMLText* node = doc_->NewText(part.c_str());
        node->SetCData(cdata);
        current_->InsertEndChild(node);
    };
    if (!cdata) {
        add(text);
        return true;
    }
    // A CDATA section ends at "]]>": a text holding it becomes several sections split inside
    // the marker ("]]" ends one, ">" opens the next), which GetText joins again.
    std::size_t start = 0;
    for (std::size_t marker = text.find("]]>"); marker != std::string::npos;
         marker = text.find("]]>", marker + 2)) {
        add(text.substr(start, marker + 2 - start));
        start = marker + 2;
    }
    add(text.substr(start));
    return true;
}

std::string qrXML::GetName() const {
    const XMLElement* element = Element();
    return element ? element->Name() : std::string();
}

std::string qrXML::GetText() const {
    const XMLElement* element = Element();
    if (!element) return std::string();
    // Adjacent text nodes are one text: a value holding "]]>" is written as several CDATA
    // sections, split inside that marker.
    std::string result;
    for (const XMLNode* node = element->FirstChild(); node && node->ToText(); node = node->NextSibling())
        if (node->Value()) result += node->Value();
    return result;
}

const char* qrXML::FindValue(const std::string& name) const {
    const XMLElement* element = Element();
    if (!element) return nullptr;
    if (element != indexed_ || indexedGeneration_ != generation_) {
        index_.clear();
        for (const tinyxml2::XMLAttribute* a = element->FirstAttribute(); a; a = a->Next())
            index_.push_back({a->Name(), a});
        indexed_ = element;
        indexedGeneration_ = generation_;
    }
    // TinyXML-2 keeps one attribute of a name, so the first match is the one it would find.
    // Names differ mostly in length or first letter, which are compared before the rest.
    if (name.empty()) return nullptr;
    for (const IndexedAttribute& entry : index_)
        if (entry.name.size() == name.size() && entry.name.front() == name.front() && entry.name == name)
            return entry.attribute->Value();
    return nullptr;
}

bool qrXML::HasAttribute(const std::string& name) const {
    return FindValue(name) != nullptr;
}

bool qrXML::QueryString(const std::string& name, std::string& out) const {
    const char* value = FindValue(name);
    if (!value) return false;
    out = value;
    return true;
}

bool qrXML::IsPercent(const std::string& name) const {
    const char* value = FindValue(name);
    return value && std::strchr(value, '%') != nullptr;
}

float qrXML::ParseFloatText(const std::string& text) {
    float value = static_cast<float>(win32::atof(text));
    const std::size_t percent = text.find('%');
    const std::size_t comma = text.find(',');
    if (percent != std::string::npos && (comma == std::string::npos || percent < comma)) value /= 100.0f;
    return value;
}

float qrXML::ParseAngleText(const std::string& text) {
    const std::size_t d = text.find_first_of("dD");
    if (d == std::string::npos) return ParseFloatText(text);
    std::size_t other = 0;
    while (other < text.size() && IsDegreeSetCharacter(text[other]))
        ++other;
    const float value = static_cast<float>(win32::atof(text));
    const bool degrees = other == text.size() || d < other;
    return degrees ? value * 0.017453292f : value;
}

qrVector4 qrXML::ParseVector4Text(const std::string& text) {
    qrVector4 v;
    const std::size_t c1 = text.find(',');
    v.x = ComponentAt(text, 0, c1);
    if (c1 == std::string::npos) return v;
    const std::size_t c2 = text.find(',', c1 + 1);
    v.y = ComponentAt(text, c1 + 1, c2);
    if (c2 == std::string::npos) return v;
    const std::size_t c3 = text.find(',', c2 + 1);
    v.z = ComponentAt(text, c2 + 1, c3);
    if (c3 == std::string::npos) return v;
    v.w = ComponentAt(text, c3 + 1, std::string::npos);
    return v;
}

std::string qrXML::ReadString(const std::string& name, const std::string& def) const {
    std::string text;
    return QueryString(name, text) ? text : def;
}

int qrXML::ReadInt(const std::string& name, int def) const {
    std::string text;
    return QueryString(name, text) ? win32::atoi(text) : def;
}

float qrXML::ReadFloat(const std::string& name, float def) const {
    std::string text;
    return QueryString(name, text) ? ParseFloatText(text) : def;
}

float qrXML::ReadAngle(const std::string& name, float def) const {
    std::string text;
    return QueryString(name, text) ? ParseAngleText(text) : def;
}

bool qrXML::ReadBool(const std::string& name, bool def) const {
    std::string text;
    return QueryString(name, text) ? ParseBool(text) : def;
}

qrVector4 qrXML::ReadVector4(const std::string& name, const qrVector4& def) const {
    std::string text;
    return QueryString(name, text) ? ParseVector4Text(text) : def;
}

qrVector2 qrXML::ReadVector2(const std::string& name, const qrVector2& def) const {
    const qrVector4 v = ReadVector4(name, {def.x, def.y, 0.0f, 0.0f});
    return {v.x, v.y};
}

qrVector3 qrXML::ReadVector3(const std::string& name, const qrVector3& def) const {
    const qrVector4 v = ReadVector4(name, {def.x, def.y, def.z, 0.0f});
    return {v.x, v.y, v.z};
}

qrColor qrXML::ReadColor(const std::string& name, const qrColor& def) const {
    std::string text;
    if (!QueryString(name, text)) return def;
    qrColor color;
    if (text.find(',') != std::string::npos)
        color.ParseComponents(text);
    else
        color.Parse(text); // unrecognised text leaves opaque black
    return color;
}

qrDimension qrXML::ReadDimension(const std::string& name, const qrVector4& def) const {
    std::string text;
    if (!QueryString(name, text)) return qrDimension(def.x, def.y, def.z, def.w);
    return qrDimension(text);
}

bool qrXML::WriteString(const std::string& name, const std::string& value) {
    XMLElement* element = Element();
    if (!element) return false;
    element->SetAttribute(name.c_str(), value.c_str());
    Changed();
    return true;
}

bool qrXML::WriteInt(const std::string& name, int value) {
    return WriteString(name, win32::Format("%d", value));
}

std::string qrXML::FormatNumbers(std::initializer_list<float> values) const {
    std::string text;
    for (const float value : values) {
        if (!text.empty()) text += ',';
        text += win32::Format(exactNumbers_ ? "%.9g" : "%g", static_cast<double>(value));
    }
    return text;
}

bool qrXML::WriteFloat(const std::string& name, float value) {
    return WriteString(name, FormatNumbers({value}));
}

bool qrXML::WriteBool(const std::string& name, bool value) {
    return WriteString(name, value ? "true" : "false");
}

bool qrXML::WriteBoolIfTrue(const std::string& name, bool value) {
    if (!Element()) return false;
    return value ? WriteString(name, "true") : true;
}

bool qrXML::WriteBoolIfFalse(const std::string& name, bool value) {
    if (!Element()) return false;
    return value ? true : WriteString(name, "false");
}

bool qrXML::WriteVector2(const std::string& name, const qrVector2& v) {
    return WriteString(name, FormatNumbers({v.x, v.y}));
}

bool qrXML::WriteVector3(const std::string& name, const qrVector3& v) {
    return WriteString(name, FormatNumbers({v.x, v.y, v.z}));
}

bool qrXML::WriteVector4(const std::string& name, const qrVector4& v) {
    return WriteString(name, FormatNumbers({v.x, v.y, v.z, v.w}));
}

bool qrXML::WriteColor(const std::string& name, const qrColor& value) {
    return WriteString(name, value.AsString());
}

bool qrXML::WriteDimension(const std::string& name, const qrDimension& value) {
    const int count = value.w != 0.0f ? 4 : value.z != 0.0f ? 3 : value.y != 0.0f ? 2 : 1;
    std::string text = value.FormatComponent(0);
    for (int i = 1; i < count; ++i)
        text += "," + value.FormatComponent(i);
    return WriteString(name, text);
}

bool qrXML::WriteDimensionPair(const std::string& name, const qrDimension& value) {
    return WriteString(name, value.FormatComponent(0) + "," + value.FormatComponent(1));
}
