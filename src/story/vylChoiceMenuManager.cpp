// Choice menus from catalog templates: building, laying out, closing, and the click that runs
// an option. Leans on the asset catalog (templates, buttons), the story application's camera,
// the story player (only while it runs) and action events.
#include "story/vylChoiceMenuManager.h"

#include <memory>

#include "assets/qrAssetManager.h"
#include "scene/objects/qrButton.h"
#include "scene/objects/qrContainer.h"
#include "story/vylMenuTemplate.h"
#include "story/vylStage.h"
#include "story/vylStoryPlayerLink.h"

namespace {

constexpr int kBothCatalogs = 3;

qrObject* Camera() {
    const vylStage* application = vylStage::GetCurrent();
    return application ? application->GetCamera() : nullptr;
}

// A container holding the template's own attributes and children, sized like the camera.
qrObject* NewMenuContainer(const qrAssetEntry& entry, const qrObject& camera) {
    auto* container = new qrContainer();
    qrXML definition(entry.definition);
    container->Load(&definition);
    container->SetSize(camera.GetSize());
    return container;
}

// A button of the template's kind with its place, size and caption; null when none can be made.
qrButton* NewButton(const vylMenuTemplate& layout, int index, int count, const qrVector2& area,
                    const std::string& caption) {
    std::unique_ptr<qrObject> object(qrAssetManager::Instance()->CreateButton(layout.buttonName));
    auto* button = dynamic_cast<qrButton*>(object.get());
    if (!button) return nullptr;
    object.release();
    button->SetPosition(layout.Position(index, count, area));
    button->SetSize(layout.buttonSize);
    button->SetCaption(SubstituteVariables(caption));
    return button;
}

// The template's layout, when both the template and its button definition exist.
bool ReadTemplate(const qrAssetEntry& entry, vylMenuTemplate& layout) {
    if (!entry.valid) return false;
    qrXML definition(entry.definition);
    layout.Read(definition);
    return !layout.buttonName.empty() &&
           qrAssetManager::Instance()->HasEntry("Button", layout.buttonName, kBothCatalogs);
}

} // namespace

bool vylChoiceMenuManager::SetTemplate(const std::string& name) {
    if (!vylStoryPlayerLink::IsStoryRunning()) return false;
    items_.clear();
    ready_ = false;
    if (qrAssetManager::Instance()->HasEntry("Menu", name, kBothCatalogs)) {
        templateName_ = name;
        ready_ = true;
    }
    shown_ = false;
    return ready_;
}

void vylChoiceMenuManager::AddItem(const vylChoiceMenuItem& item) {
    items_.push_back(item);
}

bool vylChoiceMenuManager::Show() {
    if (!ready_ || items_.empty() || !vylStoryPlayerLink::IsStoryRunning()) return false;
    qrObject* camera = Camera();
    if (!camera) return false;
    if (openMenu_) {
        qrObject::DeleteHeld(openMenu_);
        openMenu_ = nullptr;
        buttons_.clear();
    }
    openMenu_ = camera->AddChild(new qrContainer());
    // It stands on the stage until this manager closes it, whatever a script does there.
    openMenu_->SetPinned(true);
    const qrAssetEntry& entry = qrAssetManager::Instance()->GetEntry("Menu", templateName_, kBothCatalogs);
    if (!entry.valid) return false;
    vylMenuTemplate layout;
    if (!ReadTemplate(entry, layout)) {
        Close();
        return false;
    }
    qrXML definition(entry.definition);
    openMenu_->Load(&definition);
    openMenu_->SetSize(camera->GetSize());
    const int count = static_cast<int>(items_.size());
    int index = 0;
    for (const vylChoiceMenuItem& item : items_) {
        qrButton* button = NewButton(layout, index++, count, openMenu_->GetSize(), item.caption);
        if (!button) {
            Close();
            return false;
        }
        button->SetClickHandler(&vylChoiceMenuManager::OnChoiceClicked, this);
        openMenu_->AddChild(button);
        buttons_.push_back(button);
    }
    shown_ = true;
    ++serial_;
    return true;
}

void vylChoiceMenuManager::Close() {
    if (openMenu_) {
        // Taken out before it goes, so its parent never walks a child being deleted.
        if (qrObject* parent = openMenu_->GetParent()) parent->RemoveChild(openMenu_, false);
        delete openMenu_;
        openMenu_ = nullptr;
    }
    buttons_.clear();
    items_.clear();
    ready_ = false;
    shown_ = false;
}

qrObject* vylChoiceMenuManager::CreateMenu(const std::string& templateName,
                                           std::list<vylMenuButtonSlot>& slots) {
    qrObject* camera = Camera();
    if (slots.empty() || !camera) return nullptr;
    const qrAssetEntry& entry = qrAssetManager::Instance()->GetEntry("Menu", templateName, kBothCatalogs);
    vylMenuTemplate layout;
    if (!ReadTemplate(entry, layout)) return nullptr;
    qrObject* menu = NewMenuContainer(entry, *camera);
    const int count = static_cast<int>(slots.size());
    int index = 0;
    for (vylMenuButtonSlot& slot : slots) {
        // A button that cannot be made leaves its slot empty; the next takes its place.
        qrButton* button = NewButton(layout, index, count, menu->GetSize(), slot.caption);
        if (!button) continue;
        menu->AddChild(button);
        slot.button = button;
        ++index;
    }
    camera->AddChild(menu);
    return menu;
}

void vylChoiceMenuManager::OnChoiceClicked(qrButton* button, void* user) {
    auto* manager = static_cast<vylChoiceMenuManager*>(user);
    if (!button || !manager) return;
    auto item = manager->items_.begin();
    for (qrButton* shown : manager->buttons_) {
        if (item == manager->items_.end()) return;
        if (shown == button) {
            // The menu (this button with it) goes before the choice runs, so the choice may
            // open another menu at once.
            const vylActionEvent chosen = item->event;
            manager->Close();
            chosen.Execute();
            return;
        }
        ++item;
    }
}
