// "ShowLog": a text object that lists the paragraphs shown so far on the current page, each
// formatted as "name: phrase", "name", a line break and the phrase, or an author's own format
// with the placeholders "[name]" and "[phrase]". It follows the story log while a story plays,
// and catches up in its update with a log that changed without telling (loaded with a saved game).
#pragma once

#include <cstdint>
#include <string>

#include "story/vylStoryLog.h"
#include "widgets/vylObjectTrait.h"

class qrProperty;
class qrTextBase;

class vylTraitStoryLog : public vylObjectTrait, public qrObserver<vylStoryLog> {
public:
    static inline const std::string kKey = "ShowLog";
    static inline const std::string kDisplayName = "Show story log";

    enum Format { kNameColon = 0, kNameLine = 1, kCustom = 2 };

    ~vylTraitStoryLog() override;

    const std::string& GetTypeKey() const override { return kKey; }
    const std::string& GetDisplayName() const override { return kDisplayName; }
    bool CanAttachTo(qrObject* object) const override { return IsOfType(object, "Object"); }
    // On a text object while a story plays: follows the log and shows it at once.
    void OnAttach(qrObject* target, bool restoring) override;
    void OnDetach(qrObject* target) override;
    // Rebuilds when the log changed since the last rebuild; never finishes.
    bool Update(float dt, qrObject* target) override;
    // "Expose" entries, "format", and for the custom format "custom" and "custom-unnamed".
    bool Load(qrXML* cursor) override;
    bool Save(qrXML* cursor, int flags) override;
    void BuildPropertySheet(qrPropertySheet* sheet) override;
    bool BuildExposedProperties(qrPropertySheet* sheet) override;

    void OnParagraphAdded(const vylStoryLogEntry& entry) override;

    // The current page's paragraphs into the text; nothing without a text, a page or entries.
    void Rebuild();

    std::int32_t GetFormat() const { return format_; }
    const std::string& GetCustomNamed() const { return customNamed_; }
    const std::string& GetCustomUnnamed() const { return customUnnamed_; }

private:
    void StopObserving();
    void AddFormatProperties(qrPropertySheet* sheet, const std::string& label);
    static void OnFormatChanged(qrProperty* property, void* user);

    qrTextBase* text_ = nullptr;
    std::string customNamed_ = "[name]: [phrase]\n\n";
    std::string customUnnamed_ = "[phrase]\n\n";
    std::int32_t format_ = kNameColon;
    vylStoryLog* observed_ = nullptr;
    // The log's revision the text was last rebuilt from.
    std::uint64_t rebuiltRevision_ = 0;
};
