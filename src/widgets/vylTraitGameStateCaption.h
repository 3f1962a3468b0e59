// "GameStateInfo": an object of a save or load screen shows the title, the description or the
// date of the game saved in its slot (a text object gets the words; any object is shown or,
// for an empty slot, hidden when asked to). It looks at the slot when it is attached while a
// story plays, and again whenever a game is saved into that slot.
#pragma once

#include <cstdint>
#include <string>

#include "story/gamestate/vylGameStateManager.h"
#include "widgets/vylObjectTrait.h"

class qrProperty;

class vylTraitGameStateCaption : public vylObjectTrait, public qrObserver<vylGameStateManager> {
public:
    static inline const std::string kKey = "GameStateInfo";
    static inline const std::string kDisplayName = "Show saved game info";

    enum Display { kCaption = 0, kDescription = 1, kTimestamp = 2 };

    ~vylTraitGameStateCaption() override;

    const std::string& GetTypeKey() const override { return kKey; }
    const std::string& GetDisplayName() const override { return kDisplayName; }
    bool CanAttachTo(qrObject* object) const override { return IsOfType(object, "Object"); }
    // While a story plays: follows the saved-game manager and shows the slot at once.
    void OnAttach(qrObject* target, bool restoring) override;
    void OnDetach(qrObject* target) override;
    // "slot" (below 1 is 0), "type" (what to show) and "hide" (false when absent).
    bool Load(qrXML* cursor) override;
    bool Save(qrXML* cursor, int flags) override;
    void BuildPropertySheet(qrPropertySheet* sheet) override;
    bool BuildExposedProperties(qrPropertySheet* sheet) override;

    // Only a save into the trait's own slot.
    void OnStateSaved(int slot) override;

    // The slot's summary onto the object; nothing outside play or without a provider.
    void Refresh();

    std::int32_t GetSlot() const { return slot_; }
    void SetSlot(std::int32_t slot) { slot_ = slot; }
    std::int32_t GetDisplay() const { return display_; }
    void SetDisplay(std::int32_t display) { display_ = display; }
    bool GetHideIfUnavailable() const { return hide_; }
    void SetHideIfUnavailable(bool hide) { hide_ = hide; }

private:
    // The manager of the running story application, if there is one.
    static vylGameStateManager* CurrentManager();
    void StopObserving();
    static void OnSettingChanged(qrProperty* property, void* user);

    qrObject* text_ = nullptr;
    std::int32_t slot_ = 0;
    std::int32_t display_ = kCaption;
    bool hide_ = true;
    vylGameStateManager* observed_ = nullptr;
};
