// What a script holds when it holds an object: a handle on a story object (and the live scene
// object it had when the handle was made) or on a bare scene object. Reads come from the live
// object when there is one, else from the story object's definition; writes go to the live
// object and into the definition as text, so the object is rebuilt with them.
//
// The handle holds its objects weakly: once an object is gone (a page change, a closed screen,
// another handle's Destroy) the handle refers to nothing, and every member answers the neutral
// value a handle on nothing gives. Reference counted, like every script reference type.
//
// Leans on the story object and its layer, the story player link (whether a story plays), the
// graveyard, the cast, game memory and the scene notifier.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "core/qrColor.h"
#include "core/qrMath.h"
#include "core/qrWeakRef.h"
#include "scene/qrObject.h"
#include "story/vylObject.h"

namespace AngelScript {
class asIScriptEngine;
}

class ASVariant;

class ASObject {
public:
    explicit ASObject(vylObject* object);
    explicit ASObject(qrObject* object);
    virtual ~ASObject() = default;
    ASObject(const ASObject&) = delete;
    ASObject& operator=(const ASObject&) = delete;

    void AddRef() { ++refCount_; }
    // Deletes the handle at 0; its objects are not touched.
    void Release();
    int GetRefCount() const { return refCount_; }

    // Null once the object is gone or the handle was emptied.
    vylObject* GetStoryObject() const { return story_.Get(); }
    // The live object; null when gone, and when the handle's story object is gone.
    qrObject* GetSceneObject() const;
    // The story object's uid; for a bare handle the scene object's serial (unique for the run,
    // never an address, so two objects never share variables); 0 on nothing.
    std::uint32_t GetUID() const;

    // ---- transform
    qrVector2& GetPosition();
    qrVector2& GetPivot();
    qrVector2& GetSize();
    float GetScale() const;
    float GetRotation() const;
    bool GetVisible() const;
    void SetPosition(const qrVector2& value);
    void SetPivot(const qrVector2& value);
    void SetSize(const qrVector2& value);
    void SetScale(float value);
    void SetRotation(float value);
    void SetVisible(bool value);

    // ---- identity and tree
    std::string GetName() const;
    void SetName(const std::string& name);
    std::string GetTypeName() const;
    bool IsOfType(const std::string& type) const;
    std::string AsString() const;
    ASObject* GetParent() const;
    unsigned GetChildCount() const;
    ASObject* GetChild(unsigned index) const;
    ASObject* GetChildByName(const std::string& name) const;
    void Refresh();
    bool IsMouseOver() const;

    // ---- colour
    qrColor GetColor() const;
    float GetComponent(int index) const;
    void SetComponent(int index, float value);
    void SetColor(const qrColor& color);
    void SetRGB(float r, float g, float b);
    void SetRGBA(float r, float g, float b, float a);

    // ---- drawing
    int GetBlending() const;
    void SetBlending(int mode);
    bool GetPixelated() const;
    void SetPixelated(bool value);

    // ---- visibility over time, handlers, variables, lifetime
    void Show(float time);
    void Hide(float time);
    std::string GetHandler(vylObject::Event event) const;
    void SetHandler(vylObject::Event event, const std::string& name);
    // The object's game variable of that name, made when missing; a script exception (and a
    // placeholder) without game memory or on nothing.
    ASVariant& GetVariable(const std::string& name) const;
    void Destroy();
    // The live object leaves after the time (a story object's OnDestroy runs first); a pinned
    // one (qrObject::IsPinned) stays, with a warning.
    void DestroyAfter(float time);
    void SetPersistent(float persistent);

    // Writes an attribute into the story object's definition (when there is one).
    void WriteAttribute(const std::string& name, const std::string& text) const;
    // Before the object keeps a text of `textBytes` a script gives it, in its `slot`: true when
    // what keeping it takes fits among what the scripts hold, and it is counted there while it
    // is kept (ASKeptText.h); otherwise the script gets "Out of memory", and the text must not
    // be set. The live object lays the text out, `liveBytesPerByte` for each byte, and counts
    // that until it goes; a story object keeps the text in its definition, for the live objects
    // built from it, and counts that while it keeps it (ASStoryKeeps). With `take`, the text is
    // set by it once it fits, and counted only when it answers true: an object that refuses the
    // text all the same keeps what it counted before.
    bool KeepText(const std::string& slot, std::size_t liveBytesPerByte, std::size_t textBytes,
                  const std::function<bool()>& take = {}) const;

private:
    // True when the handle was made on a story object that is now gone.
    bool StoryGone() const { return story_.WasSet() && !story_.Get(); }
    void Forget();

    qrWeakRef<vylObject> story_;
    qrWeakRef<qrObject> scene_;
    int refCount_ = 1;
    qrVector2 position_;
    qrVector2 pivot_;
    qrVector2 size_;
};

// "Object": the type, its members, and the story objects' handle hooks.
void RegisterScriptObject(AngelScript::asIScriptEngine* engine);
// The add-reference and release behaviours and every common member on the type, in the order
// scripts have always seen them; every object-family type registers them under its own name.
void RegisterObjectMembers(AngelScript::asIScriptEngine* engine, const char* type);
// The placeholder a failed variable lookup hands back after raising its script exception.
ASVariant& ASNoVariable();
// Raises a script exception in the running script (nothing outside one, nor in a script that
// has one raised already).
void ASRaise(const char* text);
// The longest name a script may give an object, one of its handlers, or the asset, sequence
// or state it shows: names are identifiers, and an object keeps each one it is given.
constexpr std::size_t kASMaxNameLength = 1024;
// The longest title a script may give a saved game: a line in a list of saved games.
constexpr std::size_t kASMaxTitleLength = 1024;
// Whether a text a script gives the player to keep is at most `bound` bytes long; when not,
// the script gets the exception "<what> is longer than <bound> bytes", and nothing is kept.
bool ASTextFits(const std::string& text, const char* what, std::size_t bound);
// Whether a name a script gives an object is within kASMaxNameLength ("A name"); when not, the
// object keeps what it had.
bool ASNameFits(const std::string& name);
// What a story object keeps of a text of `textBytes` bytes that its live objects keep at
// `liveBytesPerByte` for each byte: their copy and its definition's.
std::size_t ASStoryKeeps(std::size_t textBytes, std::size_t liveBytesPerByte);
