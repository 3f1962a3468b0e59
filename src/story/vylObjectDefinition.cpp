// A story object's definition as text, and the cursors read back from it.
#include "story/vylObjectDefinition.h"

#include <algorithm>

#include "core/qrXML.h"
#include "scene/qrObjectTypeRegistry.h"

namespace {

// The elements inside the cursor's element named like an object type.
std::size_t CountInside(qrXML& cursor) {
    if (!cursor.EnterFirstChild()) return 0;
    std::size_t count = 0;
    do {
        if (qrObjectTypeRegistry::IsRegistered(cursor.GetName())) ++count;
        count += CountInside(cursor);
    } while (cursor.NextElement());
    cursor.LeaveChild();
    return count;
}

} // namespace

vylObjectDefinition::vylObjectDefinition(const std::string& rootName) : text_("<" + rootName + "/>") {}

void vylObjectDefinition::Assign(qrXML& cursor) {
    text_ = cursor.ElementToString();
    writes_.clear();
    sceneObjects_ = text_.empty() ? 0 : CountSceneObjects(cursor);
}

std::size_t vylObjectDefinition::CountSceneObjects(qrXML& cursor) {
    // The story object itself counts whatever its type: it is kept all the same.
    return cursor.HasElement() ? 1 + CountInside(cursor) : 0;
}

std::string vylObjectDefinition::GetName() const {
    // The text is the printer's: "<" and the name, ended by a space, "/" or ">".
    if (text_.size() < 2) return std::string();
    const std::size_t end = text_.find_first_of(" />", 1);
    return text_.substr(1, end == std::string::npos ? std::string::npos : end - 1);
}

std::unique_ptr<qrXML> vylObjectDefinition::Open() const {
    if (text_.empty()) return nullptr;
    auto cursor = std::make_unique<qrXML>();
    // The text was printed from an element that was parsed or built within the same bounds.
    if (!cursor->Parse(text_)) return nullptr;
    if (writes_.empty()) return cursor;
    for (const auto& [name, value] : writes_)
        cursor->WriteString(name, value);
    text_ = cursor->ElementToString();
    writes_.clear();
    return cursor;
}

void vylObjectDefinition::WriteAttribute(const std::string& name, const std::string& text) {
    if (text_.empty()) return;
    const auto written = std::find_if(writes_.begin(), writes_.end(),
                                      [&name](const auto& write) { return write.first == name; });
    if (written != writes_.end())
        written->second = text;
    else
        writes_.emplace_back(name, text);
}
