// "GameStateThumbnail": an image of a save or load screen shows the picture of the game saved
// in its slot (the texture the saved-game provider keeps in the asset manager under
// "GameStateThumbnail#<slot>"), and follows the asset manager whenever those pictures change.
// An empty slot shows nothing, and hides the image when asked to. Outside play the image
// stays as the author made it.
#pragma once

#include <cstdint>
#include <string>

#include "assets/qrAssetManager.h"
#include "widgets/vylObjectTrait.h"

class qrProperty;

class vylTraitGameStateThumbnail : public vylObjectTrait, public qrObserver<qrAssetManager> {
public:
    static inline const std::string kKey = "GameStateThumbnail";
    static inline const std::string kDisplayName = "Show game state thumbnail";

    ~vylTraitGameStateThumbnail() override;

    const std::string& GetTypeKey() const override { return kKey; }
    const std::string& GetDisplayName() const override { return kDisplayName; }
    bool CanAttachTo(qrObject* object) const override { return IsOfType(object, "Image"); }
    // Keeps the object, follows the asset manager and shows the slot at once.
    void OnAttach(qrObject* target, bool restoring) override;
    void OnDetach(qrObject* target) override;
    // "slot" (below 1 is 0) and "hide" (false when absent: only a new trait hides by default).
    bool Load(qrXML* cursor) override;
    bool Save(qrXML* cursor, int flags) override;
    void BuildPropertySheet(qrPropertySheet* sheet) override;
    bool BuildExposedProperties(qrPropertySheet* sheet) override;

    void OnAssetsChanged() override;

    // The slot's picture onto the image, or none.
    void Refresh();

    std::int32_t GetSlot() const { return slot_; }
    void SetSlot(std::int32_t slot) { slot_ = slot; }
    bool GetHideIfUnavailable() const { return hide_; }
    void SetHideIfUnavailable(bool hide) { hide_ = hide; }

private:
    void StopObserving();
    static void OnSettingChanged(qrProperty* property, void* user);

    qrObject* target_ = nullptr;
    bool hide_ = true;
    std::int32_t slot_ = 0;
    bool observing_ = false;
};
