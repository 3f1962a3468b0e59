// A story object: what a scene layer holds. It is not a scene-graph node: it owns the XML
// definition of one scene object and, while its page is on stage, builds one live scene object
// from it (which then belongs to the scene tree; the story object deletes it only when it
// destroys or replaces its instance). Around that pair it keeps what the story adds: a name and
// a uid by which actions, scripts and saved games find it, the handlers of eleven script
// events, links of the live object's attributes to game variables, the mouse notes that feed
// its mouse events, and a scripted show or hide that runs over time.
//
// Leans on the scene-object type registry, the script engine holder and its engine, game
// memory and the story player (whether a story plays).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/qrLifetime.h"
#include "core/qrMath.h"
#include "core/qrWeakRef.h"
#include "scene/properties/qrPropertyOwner.h"
#include "script/vylAngelScriptEvent.h"
#include "story/vylObjectDefinition.h"
#include "story/vylObjectMouseHandler.h"
#include "story/vylObjectTransform.h"

class ASObject;
class qrObject;
class qrPictureCollector;
class qrScriptContext;
class qrXML;
class vylGameVariableLink;
class vylSceneLayer;

class vylObject : public qrPropertyOwner {
public:
    // The script handle's type comes with the script object bindings, which install these:
    // `create` makes a handle on a story object (one reference, the story object's), `release`
    // gives that reference up (scripts may still hold the handle). Until then events run with
    // a null handle.
    struct ScriptHandleHooks {
        ASObject* (*create)(vylObject* object) = nullptr;
        void (*release)(ASObject* handle) = nullptr;
    };
    static ScriptHandleHooks& HandleHooks();

    // The eleven object events, in the order their handler attributes are written.
    enum Event {
        kOnUpdate,
        kOnCreate,
        kOnDestroy,
        kOnShow,
        kOnHide,
        kOnMouseEnter,
        kOnMouseMove,
        kOnMouseLeave,
        kOnMouseClick,
        kOnMouseRelease,
        kOnMouseWheel,
        kEventCount
    };
    // The event's attribute and handler name ("OnShow") and its script event id.
    static const char* EventName(Event event);
    static unsigned EventId(Event event);

    // Visibility changes.
    enum Visibility { kNoChange = 0, kShow = 1, kHide = 2 };

    // A fresh random uid and an empty definition whose root is "Objects".
    vylObject();
    // The live object is not deleted: it belongs to the scene tree.
    ~vylObject() override;
    vylObject(const vylObject&) = delete;
    vylObject& operator=(const vylObject&) = delete;

    void BuildPropertySheet(qrPropertySheet* sheet) override;
    // The definition becomes a copy of the element; the name is its "name", the uid its "uid"
    // when present. False for null.
    virtual bool Load(qrXML* cursor);
    // A copy of the definition appended to the cursor's element (with "uid" when asked); the
    // cursor stays. Writes nothing (and succeeds) when the object is not saved.
    virtual bool Save(qrXML* cursor, bool withUid) const;
    // The definition made again from the live object (its own save with the flags), with the
    // handlers that are set and one "Connect" per property binding.
    void CaptureDefinition(int saveFlags);
    // The same from another live object of this object's: the page's picture of an object of a
    // shared layer while a screen over the page draws its own.
    void CaptureDefinitionFrom(qrObject* live, int saveFlags);

    // ---- the live object
    // A new scene object built from the definition (null when its type is not registered).
    // With replace it becomes the live object: the old one is deleted, the handle let go. Null
    // too, with a line in the log, when a text of it was refused for what the texts lay out
    // together (qrLaidOutText): the object is left out, and its definition keeps the words.
    qrObject* CreateInstance(bool replace);
    // Whether the last CreateInstance left the object out for its texts.
    bool IsLeftOut() const { return leftOut_; }
    // Loads the object from the definition; reads the name, the handlers and the property
    // bindings (the attributes the object offers, with the definition's variables).
    void LoadInstance(qrObject* object);
    // The object becomes the live object (the old one deleted first with destroyOld); the
    // definition and name follow it. Returns the new script handle (null for a null object).
    ASObject* AttachInstance(qrObject* object, bool destroyOld);
    // Deletes the live object (out of its parent first) and lets go of the links and handle;
    // the name is empty until the next instance.
    void DestroyInstance();
    // The saved-game restore of an object that exists: its definition, name and uid from the
    // element, and a new live object in the old one's place in the tree, built once the old one
    // is gone (it takes the room the old one held). False when the element's type builds no
    // object or the old one stands in no tree (the old one then stays, forgotten here), and when
    // its holder keeps the old one where it stands (it stays, still the live object). One left
    // out for its texts is restored without a live object.
    bool RestoreFromElement(qrXML* element);

    qrObject* GetInstance() const { return live_.Get(); }
    vylSceneLayer* GetLayer() const { return layer_; }
    void SetLayer(vylSceneLayer* layer) { layer_ = layer; }
    // A cursor on a copy of the definition; null without one.
    std::unique_ptr<qrXML> OpenDefinition() const;
    // The scene objects building it makes: its own and each one its definition holds inside.
    std::size_t GetSceneObjectCount() const { return definition_.GetSceneObjectCount(); }
    // The textures building the live object loads, listed from the definition; none for an
    // object of a kind the stage cannot build, whose pictures nothing would show.
    void CollectPictures(qrPictureCollector& pictures) const;

    // The live object's name, else the story object's.
    std::string GetName() const;
    // The live object's type, else the definition's element name.
    std::string GetTypeName() const;
    // False without a live object.
    bool IsA(const char* typeName) const;

    std::int32_t GetUID() const { return uid_; }
    void SetUID(std::int32_t uid) { uid_ = uid; }
    bool IsActor() const { return actor_; }
    void SetActor(bool actor) { actor_ = actor; }
    bool IsNotSaved() const { return notSaved_; }
    void SetNotSaved(bool notSaved) { notSaved_ = notSaved; }

    // ---- definition attributes (no effect and false without a definition or attribute)
    void SetAttribute(const std::string& name, const std::string& text);
    bool GetStringAttribute(const std::string& name, std::string& out) const;
    bool GetVector2Attribute(const std::string& name, qrVector2& out) const;
    bool GetVector4Attribute(const std::string& name, qrVector4& out) const;
    bool GetFloatAttribute(const std::string& name, float& out) const;
    bool GetBoolAttribute(const std::string& name, bool& out) const;

    // ---- placement (editing aids)
    vylObjectTransform GetTransform() const;
    void SetTransform(const vylObjectTransform& transform);

    // ---- scripts
    // Rebuilds the variable links and binds every event (by its handler, else by the object's
    // name); a context and a handle are made when anything is bound.
    void BindScripts();
    void ReleaseScripts();
    // Stores the handler; with bind it is bound under that text alone. True unless the binding
    // was asked for and failed.
    bool SetHandler(Event event, const std::string& handler, bool bind);
    bool SetOnUpdate(const std::string& handler, bool bind) { return SetHandler(kOnUpdate, handler, bind); }
    bool SetOnShow(const std::string& handler, bool bind) { return SetHandler(kOnShow, handler, bind); }
    bool SetOnHide(const std::string& handler, bool bind) { return SetHandler(kOnHide, handler, bind); }
    bool SetOnCreate(const std::string& handler, bool bind) { return SetHandler(kOnCreate, handler, bind); }
    bool SetOnDestroy(const std::string& handler, bool bind) { return SetHandler(kOnDestroy, handler, bind); }
    bool SetOnMouseEnter(const std::string& handler, bool bind) {
        return SetHandler(kOnMouseEnter, handler, bind);
    }
    bool SetOnMouseLeave(const std::string& handler, bool bind) {
        return SetHandler(kOnMouseLeave, handler, bind);
    }
    bool SetOnMouseClick(const std::string& handler, bool bind) {
        return SetHandler(kOnMouseClick, handler, bind);
    }
    bool SetOnMouseRelease(const std::string& handler, bool bind) {
        return SetHandler(kOnMouseRelease, handler, bind);
    }
    bool SetOnMouseMove(const std::string& handler, bool bind) {
        return SetHandler(kOnMouseMove, handler, bind);
    }
    bool SetOnMouseWheel(const std::string& handler, bool bind) {
        return SetHandler(kOnMouseWheel, handler, bind);
    }
    const std::string& GetHandler(Event event) const;
    bool IsBound(Event event) const { return scripts_ && scripts_->events[event].IsBound(); }

    void FireCreate();
    void FireDestroy();
    // Per frame while the page runs scripts: OnUpdate, the scripted show or hide, the mouse
    // events that were noted.
    void Update(float dt);
    // Shows or hides the live object at once (time 0), through the OnShow or OnHide handler
    // over the time when it is bound, else with an opacity fade.
    void ChangeVisibility(int mode, float time);
    int GetPendingVisibility() const { return pendingMode_; }

    // What weak references (qrWeakRef<vylObject>) watch: script handles, undo records and
    // actions that hold an object without owning it.
    const qrLifetime& GetLifetime() const { return lifetime_; }

    ASObject* GetScriptHandle() const { return handle_; }
    qrScriptContext* GetScriptContext() const { return context_.get(); }
    vylObjectMouseHandler& GetMouseHandler() { return mouse_; }
    const std::map<std::string, std::string>& GetPropertyBindings() const { return propertyBindings_; }
    std::size_t GetVariableLinkCount() const { return links_.size(); }

private:
    // The live object out of its parent and deleted, and forgotten.
    void DeleteLive();
    // The handlers and the events bound by them, or by the object's name. Most objects of a page
    // have neither: an object makes these only when a handler is set or an event binds.
    struct Scripts {
        std::array<std::string, kEventCount> handlers;
        std::array<vylAngelScriptEvent, kEventCount> events;
    };
    Scripts& MakeScripts();

    void ReleaseHandle();
    void MakeHandle();
    // Prepares the context with the event and runs it with the arguments the setter gives;
    // false when the context could not be prepared (the event is then unbound).
    template <class Arguments>
    bool Run(Event event, Arguments arguments);
    // Runs a mouse event with the pointer position after its own arguments.
    bool RunMouse(Event event, int value, bool withValue);
    // The definition becomes a copy of the cursor's element; the layer hears of its new count.
    void SetDefinition(qrXML& cursor);
    void ReadHandlers(const qrXML& definition);
    void LoadInstance(qrObject* object, qrXML& definition);

    qrLifetime lifetime_;
    // Weak: a timed destroy or a parent may delete the live object without telling us.
    qrWeakRef<qrObject> live_;
    vylSceneLayer* layer_ = nullptr;
    vylObjectDefinition definition_;
    std::string name_;
    bool actor_ = false;
    std::int32_t uid_;
    ASObject* handle_ = nullptr; // one reference, given up through the hooks
    bool notSaved_ = false;
    bool leftOut_ = false;
    std::unique_ptr<Scripts> scripts_;
    std::unique_ptr<qrScriptContext> context_;
    vylObjectMouseHandler mouse_;
    int pendingMode_ = kNoChange;
    float pendingProgress_ = 0.0f;
    float pendingDuration_ = 1.0f;
    bool pendingFirstStep_ = false;
    std::vector<std::unique_ptr<vylGameVariableLink>> links_;
    // Attribute (socket) name -> game-variable name.
    std::map<std::string, std::string> propertyBindings_;
};
