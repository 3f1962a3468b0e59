// The action "menu": the story offers the reader a choice. A column of buttons is built from a
// menu template, one for each option whose conditions hold, and the story waits until one is
// clicked; the chosen option's event then runs (a page, a label, a variable ...). A click
// elsewhere does not end it. Leans on the choice menu manager, conditions and action events.
#pragma once

#include <array>
#include <cstdint>
#include <list>
#include <string>

#include "story/vylActionTexts.h"
#include "story/vylChoiceMenuItem.h"
#include "story/vylMenuButtonSlot.h"

class qrObject;

class vylActInteractiveMenu : public vylActionTexts<vylActInteractiveMenu> {
public:
    static constexpr const char* kKey = "menu";
    static constexpr const char* kDisplayName = "Show menu";
    static constexpr const char* kDescription = "Show an interactive menu";
    static constexpr int kMaxOptions = 8;
    static constexpr const char* kDefaultStyle = "(Default menu style)";

    // Two empty options in the default style.
    vylActInteractiveMenu();
    // Closes the menu this action showed while it waits for the reader, and no other; then the
    // editor's preview.
    ~vylActInteractiveMenu() override;

    void BuildPropertySheet(qrPropertySheet* sheet) override;
    // "menu", then up to eight "Option" children (any more are ignored).
    bool Load(qrXML* cursor) override;
    bool Save(qrXML* cursor) override;
    void Execute() override;
    // Done once the menu is no longer shown.
    void Update(float dt) override;
    // A menu from a saved game is shown anew.
    void Resume() override;
    bool ApplyPreview(bool editing) override;
    void RevertPreview() override;
    std::string GetCaption() const override;
    void CollectAssets(qrAssetDependencies& dependencies) override;

    const std::string& GetStyle() const { return style_; }
    int GetOptionCount() const { return count_; }
    const vylChoiceMenuItem& GetOption(int index) const { return options_[static_cast<std::size_t>(index)]; }

private:
    // The template to use: the action's own, or the project's default menu style.
    std::string EffectiveStyle() const;
    // Whether the menu this action showed is still the one on screen.
    bool IsMyMenuShown() const;
    static void OnCountChanged(qrProperty* property, void* user);
    static void OnPhraseChanged(qrProperty* property, void* user);

    std::string style_ = kDefaultStyle;
    std::array<vylChoiceMenuItem, kMaxOptions> options_;
    std::int32_t count_ = 2;
    // The number of the menu this action showed; 0 while it shows none.
    unsigned shownMenu_ = 0;
    // The editor's preview: the menu (under the camera, which owns it while it lives) and one
    // slot per option.
    qrObject* previewMenu_ = nullptr;
    std::list<vylMenuButtonSlot> previewSlots_;
};
