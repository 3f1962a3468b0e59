// How a page is entered when its transition is enabled: the key of a registered page
// transition (empty for none), its time, its colour (for the colour transitions) and whether
// the story waits for it to finish. The chosen index only serves the editor's choice list,
// whose entries come from the page transitions above the model, through the installed source.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "core/qrColor.h"
#include "scene/properties/qrPropertyOwner.h"

class qrProperty;
class qrXML;

class vylTransitionSettings : public qrPropertyOwner {
public:
    // Display name -> key of every transition a page can name, ordered by display name.
    using TypeNames = std::map<std::string, std::string>;
    using TypeNameSource = const TypeNames& (*)();

    vylTransitionSettings() = default;

    // Where the sheet's choice list comes from (the story application installs the transition
    // registry's); with none installed the list offers no transition.
    static void SetTypeNameSource(TypeNameSource source);

    // "type", "time" (0 when missing), the colour from "rgb" else "color" (transparent black
    // when missing), "pause" (true when missing). False for null.
    bool Load(qrXML* cursor);
    bool Save(qrXML* cursor) const;
    void BuildPropertySheet(qrPropertySheet* sheet) override;

    const std::string& GetType() const { return type_; }
    void SetType(const std::string& type) { type_ = type; }
    float GetTime() const { return time_; }
    void SetTime(float time) { time_ = time; }
    const qrColor& GetColor() const { return color_; }
    void SetColor(const qrColor& color) { color_ = color; }
    bool GetWaitToComplete() const { return wait_; }
    void SetWaitToComplete(bool wait) { wait_ = wait; }
    std::int32_t GetChosenIndex() const { return chosenIndex_; }

private:
    static void OnTypeChosen(qrProperty* property, void* user);

    std::string type_;
    float time_ = 1.0f;
    qrColor color_{0.0f, 0.0f, 0.0f, 1.0f};
    bool wait_ = true;
    std::int32_t chosenIndex_ = 0;
};
