// The action "showhidelayer": shows ("show") or hides a whole layer of the current scene
// ("layer"), at once or, with "fade", fading it over "time". A layer shown again at once is
// also fully opaque, whatever a faded hide left it at; a hidden layer shown with a fade fades
// in from nothing, whatever opacity it was hidden at.
#pragma once

#include <cstdint>
#include <string>

#include "actions/vylWaitAction.h"
#include "story/vylActionTexts.h"

class qrObject;

class vylActShowHideLayer : public vylActionTexts<vylActShowHideLayer, vylWaitAction> {
public:
    static constexpr const char* kKey = "showhidelayer";
    static constexpr const char* kDisplayName = "Change layer visibility";
    static constexpr const char* kDescription = "Show or hide a layer";

    vylActShowHideLayer();

    void BuildPropertySheet(qrPropertySheet* sheet) override;
    // "layer", "show", "fade" (only when set), then "wait" and "time".
    void Sync(vylActionSerializer& s) override;
    // Nothing at all without a current scene or a layer name.
    void Execute() override;
    bool ApplyPreview(bool editing) override;
    void RevertPreview() override;
    std::string GetCaption() const override;

private:
    TimingPlace GetTimingPlace() const override { return TimingPlace::kLast; }

    // The container of the named layer of the current scene; null when there is none.
    qrObject* FindContainer() const;
    static void OnLayerChanged(qrProperty* property, void* user);
    static void OnVisibilityChanged(qrProperty* property, void* user);

    std::string layer_;
    std::string editedLayer_;
    std::int32_t visibility_ = 0;
    bool previewVisible_ = true;
    // Until a preview is applied, putting it back leaves the target's own flag alone.
    bool previewing_ = false;
    bool show_ = false;
    bool fade_ = false;
};
