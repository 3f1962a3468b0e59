// The base of every story action: one entry of a page's action list. The action runner starts
// it (Execute); a non-blocking action completes there and the runner goes straight on, a
// blocking one stays current, is ticked every frame and passed once it reports done. Actions
// read and write their "Action" element, keep a run state in saved games, answer the reader's
// skip, get going again after a restore, and describe themselves for the editor.
//
// Every action class has three class-wide texts, its key (registry key and "type" attribute),
// display name and description, as static constants kKey, kDisplayName and kDescription,
// which vylActionTexts turns into the three getters below.
#pragma once

#include <string>

#include "scene/properties/qrPropertyOwner.h"

class qrAssetDependencies;
class qrProperty;
class qrXML;
class vylActionSerializer;

class vylAction : public qrPropertyOwner {
public:
    // 0: completes inside Execute. Any other value (1 timed and waiting actions, 2 dialogue,
    // menus and click waits) keeps the action current until done; only zero is ever tested.
    explicit vylAction(int blocking = 0) : blocking_(blocking) {}
    vylAction(const vylAction&) = delete;
    vylAction& operator=(const vylAction&) = delete;

    // Opens the section "[Action] " + display name; overrides call it first.
    void BuildPropertySheet(qrPropertySheet* sheet) override;
    ~vylAction() override = default;
    // The action's attributes from its "Action" element (false drops it from its list): the
    // walk of Sync, reading or writing; false only without a cursor. An action whose element
    // is more than its attributes reads and writes it by hand instead.
    virtual bool Load(qrXML* cursor);
    virtual bool Save(qrXML* cursor);
    // The run state of a saved game.
    virtual bool LoadState(qrXML* cursor);
    virtual bool SaveState(qrXML* cursor);
    // Starts the action; an instant action finishes here.
    virtual void Execute() = 0;
    // Ticks the action while it is current.
    virtual void Update(float dt);
    // The reader asked to go on.
    virtual void Skip();
    // Called on the current action after a saved game was restored.
    virtual void Resume();
    // Puts the action's end state on the scene at once (editor preview); false when it has none.
    virtual bool ApplyPreview(bool editing);
    virtual void RevertPreview();
    // Names each attribute of the element once, for reading and writing alike; a class walks
    // its base's attributes before its own (so none is forgotten). The base has none.
    virtual void Sync(vylActionSerializer& s);
    virtual std::string GetKey() const = 0;
    virtual std::string GetDescription() const = 0;
    virtual std::string GetDisplayName() const = 0;
    // One line with "#ICON:name#" and "#LINE[...]#END" markup; the base has none.
    virtual std::string GetCaption() const;
    bool IsDone() const { return done_; }
    // Adds the assets the action names.
    virtual void CollectAssets(qrAssetDependencies& dependencies);

    int GetBlocking() const { return blocking_; }
    bool IsBlocking() const { return blocking_ != 0; }

    // Logs "Error: Action failed (<display name>): <message>"; done is left alone.
    void ReportError(const std::string& message) const;
    // Tells the property-change notifier that this action was edited.
    void NotifyPropertyChanged();

    // Change callbacks of property sheets; user is the action.
    static void OnPropertyChanged(qrProperty* property, void* user);
    // Also rebuilds the sheet (for properties that show or hide others).
    static void OnPropertyChangedRefresh(qrProperty* property, void* user);
    // Also reapplies the preview, unless the sheet is muted.
    static void OnPropertyChangedPreview(qrProperty* property, void* user);

protected:
    void SetBlocking(int blocking) { blocking_ = blocking; }
    void SetDone(bool done) { done_ = done; }

private:
    int blocking_;
    bool done_ = false;
};
