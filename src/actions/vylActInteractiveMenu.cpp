// Choice menus from a page.
#include "actions/vylActInteractiveMenu.h"

#include <algorithm>
#include <memory>

#include "actions/vylPropCondition.h"
#include "assets/qrAssetDependencies.h"
#include "core/qrXML.h"
#include "platform/win32/CRuntime.h"
#include "scene/objects/qrButton.h"
#include "scene/properties/qrPropEnum.h"
#include "scene/properties/qrPropertySheet.h"
#include "story/editing/vylPropDynamicAssetProvider.h"
#include "story/vylChoiceMenuManager.h"
#include "story/vylPlayerSettings.h"
#include "story/vylProjectManager.h"
#include "story/vylPropDynamic.h"

// Shows a menu of choices and holds the page until that menu is gone. Execute fills the shared
// menu manager with the options whose conditions hold and remembers the serial of the menu it
// shows; Update compares that serial to learn when to finish. The editor's preview is a separate
// menu, created and deleted by this action, with one slot per option. Only the first count_
// entries of options_ are in use, and loading, saving, running and previewing all keep to them.
vylActInteractiveMenu::vylActInteractiveMenu() : vylActionTexts(2) {}

vylActInteractiveMenu::~vylActInteractiveMenu() {
    // A new action, one left behind by a restore, or one whose menu another has replaced must
    // not close what is on screen now.
    if (!IsDone() && IsMyMenuShown()) vylChoiceMenuManager::Instance()->Close();
    RevertPreview();
}

bool vylActInteractiveMenu::Load(qrXML* cursor) {
    if (!cursor) return false;
    style_ = cursor->ReadString("menu", "");
    count_ = 0;
    if (cursor->EnterChild("Option")) {
        do {
            // The count grows as each option is stored, so it is tested after the increment: once
            // kMaxOptions are read the loop stops and further "Option" nodes are ignored.
            vylChoiceMenuItem& option = options_[static_cast<std::size_t>(count_++)];
            option.caption = cursor->ReadString("phrase", "");
            option.event.Load(cursor);
            option.condition.Load(cursor);
        } while (count_ < kMaxOptions && cursor->NextSibling("Option"));
        cursor->LeaveChild();
    }
    return true;
}

bool vylActInteractiveMenu::Save(qrXML* cursor) {
    if (!cursor) return false;
    cursor->WriteString("menu", style_);
    for (int i = 0; i < std::min<int>(count_, kMaxOptions); ++i) {
        const vylChoiceMenuItem& option = options_[static_cast<std::size_t>(i)];
        if (!cursor->AddChild("Option")) return false;
        cursor->WriteString("phrase", option.caption);
        option.event.Save(cursor);
        option.condition.Save(cursor);
        cursor->LeaveChild();
    }
    return true;
}

// An explicit style wins. An empty one or kDefaultStyle falls back to the project's default, and
// without a project the result is empty.
std::string vylActInteractiveMenu::EffectiveStyle() const {
    if (!style_.empty() && style_ != kDefaultStyle) return style_;
    const vylProjectManager* project = vylProjectManager::Exists() ? vylProjectManager::Instance() : nullptr;
    return project ? project->GetPlayerSettings().defaultMenuStyle : std::string();
}

bool vylActInteractiveMenu::IsMyMenuShown() const {
    if (shownMenu_ == 0 || !vylChoiceMenuManager::Exists()) return false;
    const vylChoiceMenuManager* menus = vylChoiceMenuManager::Instance();
    // The manager is shared, so a menu being on screen is not enough: the serial tells this
    // action's menu from a later one.
    return menus->IsShown() && menus->GetMenuSerial() == shownMenu_;
}

void vylActInteractiveMenu::Execute() {
    SetDone(false);
    // Forgets the serial of an earlier run, so that a failure below cannot be taken for a menu
    // still showing.
    shownMenu_ = 0;
    vylChoiceMenuManager* menus = vylChoiceMenuManager::Instance();
    // No story, or no such template: the next update finds no menu and the story goes on.
    if (!menus->SetTemplate(EffectiveStyle())) return;
    for (int i = 0; i < std::min<int>(count_, kMaxOptions); ++i) {
        const vylChoiceMenuItem& option = options_[static_cast<std::size_t>(i)];
        // An option without a condition is offered in every case. With three options of which the
        // second's condition is false, the menu gets the first and the third.
        if (option.condition.GetChildren().empty() || option.condition.EvaluateTree()) menus->AddItem(option);
    }
    if (menus->Show()) {
        shownMenu_ = menus->GetMenuSerial();
        return;
    }
    // Finished here because no menu came up to wait for.
    SetDone(true);
    ReportError("Failed to create menu from template");
}

void vylActInteractiveMenu::Update(float) {
    // Closed, replaced or never shown, the menu no longer holds the page.
    if (!IsMyMenuShown()) SetDone(true);
}

void vylActInteractiveMenu::Resume() {
    // The menu is built anew, so the conditions are evaluated again and the options offered may
    // differ from before.
    Execute();
}

bool vylActInteractiveMenu::ApplyPreview(bool editing) {
    // Drops the previous preview first; otherwise its menu would be lost when previewMenu_ is
    // overwritten.
    RevertPreview();
    const std::string style = EffectiveStyle();
    if (!editing || style.empty()) return false;
    previewSlots_.clear();
    for (int i = 0; i < std::min<int>(count_, kMaxOptions); ++i)
        previewSlots_.push_back(vylMenuButtonSlot{options_[static_cast<std::size_t>(i)].caption, nullptr});
    previewMenu_ = vylChoiceMenuManager::Instance()->CreateMenu(style, previewSlots_);
    return previewMenu_ != nullptr;
}

void vylActInteractiveMenu::RevertPreview() {
    // The slots may point at buttons of the menu deleted below, so they go first.
    previewSlots_.clear();
    if (!previewMenu_) return;
    // Taken out of its parent before the delete, so the parent is not left with a dangling child.
    if (qrObject* parent = previewMenu_->GetParent()) parent->RemoveChild(previewMenu_, false);
    delete previewMenu_;
    previewMenu_ = nullptr;
}

std::string vylActInteractiveMenu::GetCaption() const {
    std::string caption;
    for (int i = 0; i < std::min<int>(count_, kMaxOptions); ++i) {
        const vylChoiceMenuItem& option = options_[static_cast<std::size_t>(i)];
        if (i > 0) caption += "\n";
        caption += "[ " + option.caption + " ] -> " + option.event.Describe();
    }
    return caption;
}

void vylActInteractiveMenu::CollectAssets(qrAssetDependencies& dependencies) {
    // Only a style named by this action is collected; the project's default is not added here.
    if (!style_.empty() && style_ != kDefaultStyle) {
        dependencies.AddAsset("Menu", style_);
        dependencies.CollectFromPrefab("Menu", style_);
    }
    for (int i = 0; i < std::min<int>(count_, kMaxOptions); ++i)
        options_[static_cast<std::size_t>(i)].event.CollectAssets(&dependencies);
}

void vylActInteractiveMenu::BuildPropertySheet(qrPropertySheet* sheet) {
    vylAction::BuildPropertySheet(sheet);
    if (!sheet) return;
    vylPropDynamic::AddTo(sheet, "Menu style", &style_,
                          std::make_unique<vylPropDynamicAssetProvider>("Menu", std::string()),
                          &vylAction::OnPropertyChangedPreview, this);
    qrPropEnum* count =
        sheet->AddEnum("Number of options", &count_, &vylActInteractiveMenu::OnCountChanged, this);
    // "(None)" takes index 0, which makes each choice's index equal to the number of options.
    count->AddChoice("(None)");
    for (int i = 1; i <= kMaxOptions; ++i)
        count->AddChoice(std::to_string(i));
    for (int i = 0; i < std::min<int>(count_, kMaxOptions); ++i) {
        vylChoiceMenuItem& option = options_[static_cast<std::size_t>(i)];
        sheet->AddTitle(win32::Format("Option %i", i + 1));
        sheet->AddString("Phrase", &option.caption, &vylActInteractiveMenu::OnPhraseChanged, this);
        option.event.BuildPropertySheet(sheet);
        sheet->AddProperty(std::make_unique<vylPropCondition>("Condition", &option.condition));
    }
}

// The sheet has one group per option, so it must hear of a new count. Options beyond a lowered
// count keep their contents and return when it is raised again.
void vylActInteractiveMenu::OnCountChanged(qrProperty* property, void* user) {
    if (property && property->GetSheet()) property->GetSheet()->NotifyChanged();
    vylAction::OnPropertyChangedPreview(property, user);
}

void vylActInteractiveMenu::OnPhraseChanged(qrProperty*, void* user) {
    auto* action = static_cast<vylActInteractiveMenu*>(user);
    if (!action) return;
    // Slots were made in option order, so both advance together. Captions change in place without
    // rebuilding the preview; a slot without a qrButton is passed over.
    auto slot = action->previewSlots_.begin();
    for (int i = 0; i < std::min<int>(action->count_, kMaxOptions) && slot != action->previewSlots_.end();
         ++i, ++slot)
        if (auto* button = dynamic_cast<qrButton*>(slot->button))
            button->SetCaption(action->options_[static_cast<std::size_t>(i)].caption);
    action->NotifyPropertyChanged();
}
