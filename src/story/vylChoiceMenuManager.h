// Builds the choice menu of the "menu" action while a story plays: a template ("Menu"
// definition of the asset catalog) is chosen, the options are added, and Show puts a column of
// buttons made from the template's "Button" definition under the story application's camera.
// A click closes the menu and then runs the chosen option's event. The story player closes any
// open menu when the page changes and when the story ends. Also builds previews without click handling for
// the editor. One per process.
#pragma once

#include <list>
#include <string>
#include <vector>

#include "core/qrSingleton.h"
#include "story/vylChoiceMenuItem.h"
#include "story/vylMenuButtonSlot.h"

class qrButton;
class qrObject;

// Destroy leaves the open menu to the scene tree that owns it.
class vylChoiceMenuManager : public qrSingleton<vylChoiceMenuManager> {
public:
    // Forgets earlier options; true when the catalog has a "Menu" definition of that name.
    // False, changing nothing, while no story plays.
    bool SetTemplate(const std::string& name);
    void AddItem(const vylChoiceMenuItem& item);
    // Replaces an open menu by a new one holding a button per option. False while no story
    // plays, without a template or options, or when the menu cannot be built (what was built
    // is closed again, except a container whose template vanished, which stays until Close).
    bool Show();
    // Deletes the open menu and forgets the options.
    void Close();
    // A menu with a button per slot under the camera, without click handling, not remembered;
    // the caller removes it. Null without slots, camera, template or button definition.
    qrObject* CreateMenu(const std::string& templateName, std::list<vylMenuButtonSlot>& slots);

    // The click handler of every button of a shown menu (user: the manager).
    static void OnChoiceClicked(qrButton* button, void* user);

    // Counts the menus shown so far (0 before the first): a menu's number tells it apart from
    // the menus that replaced it, so the one who showed it can close it and no other.
    unsigned GetMenuSerial() const { return serial_; }
    bool IsReady() const { return ready_; }
    bool IsShown() const { return shown_; }
    const std::list<vylChoiceMenuItem>& GetItems() const { return items_; }
    const std::string& GetTemplateName() const { return templateName_; }
    qrObject* GetOpenMenu() const { return openMenu_; }

private:
    friend class qrSingleton<vylChoiceMenuManager>;
    vylChoiceMenuManager() = default;
    ~vylChoiceMenuManager() = default;
    vylChoiceMenuManager(const vylChoiceMenuManager&) = delete;
    vylChoiceMenuManager& operator=(const vylChoiceMenuManager&) = delete;

    bool ready_ = false;
    bool shown_ = false;
    unsigned serial_ = 0;
    std::list<vylChoiceMenuItem> items_;
    std::string templateName_;
    // In the scene tree under the camera, which owns it; null when no menu is open.
    qrObject* openMenu_ = nullptr;
    // The open menu's buttons, one per option in order.
    std::vector<qrButton*> buttons_;
};
