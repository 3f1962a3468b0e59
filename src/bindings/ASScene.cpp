// "__Scene" and "SceneLayer": walking the scene being shown and its layers, ordering them, and
// creating story objects at run time (what one made from markup keeps of it counts among what
// the scripts hold).
#include <angelscript.h>
#include <angelscript/scriptarray.h>

#include <algorithm>
#include <cstddef>
#include <list>
#include <memory>
#include <vector>

#include "assets/qrAssetManager.h"
#include "assets/qrResource.h"
#include "bindings/ASObject.h"
#include "bindings/ASObjectTypes.h"
#include "bindings/ASStoryTypes.h"
#include "core/qrDebug.h"
#include "core/qrXML.h"
#include "scene/qrObject.h"
#include "scene/qrObjectTypeRegistry.h"
#include "script/ASMemory.h"
#include "story/vylObject.h"
#include "story/vylObjectDefinition.h"
#include "story/vylProjectManager.h"
#include "story/vylScene.h"
#include "story/vylSceneLayer.h"
#include "story/vylStoryManager.h"
#include "story/vylStoryPlayerLink.h"
#include "text/qrTextBase.h"

using namespace AngelScript;

namespace {

const char* const kScene = "scene";
const char* const kLayer = "layer";
// All bits set is also what an index of -1 becomes when cast to uint32, so an order lookup that
// ends in -1 and one refused outright look the same to a script.
const std::uint32_t kNotFound = 0xFFFFFFFFu;

// Fills a handle array with new handles (the array takes each one's reference).
template <class Handle, class Source>
void Fill(CScriptArray* array, const Source& items) {
    // Emptying the array first releases the handles it holds, and growing it again gives null
    // slots. The loop writes raw pointers into the slots without releasing what was there, so
    // resizing straight to the new size would leak the old handles.
    array->Resize(0);
    array->Resize(static_cast<asUINT>(items.size()));
    asUINT i = 0;
    for (auto* item : items)
        *static_cast<void**>(array->At(i++)) = new Handle(item);
}

// A lookup that finds nothing must reach the script as a null handle it can test, not as a handle
// around no object. The layer and scene lookups by name, UID, index and point end here.
ASObject* Handle(vylObject* object) {
    return object ? new ASObject(object) : nullptr;
}

// ---------------------------------------------------------------- SceneLayer

std::string LayerName(const ASLayerHandle* self) {
    // When Use() gives no layer, the answer is the empty value of the return type, here an empty
    // name. The getters below do the same with false, 0 or null, so a script can't tell a missing
    // layer from, say, an unlocked one.
    const vylSceneLayer* layer = self->Use(kLayer);
    return layer ? layer->GetName() : std::string();
}

bool LayerLocked(const ASLayerHandle* self) {
    const vylSceneLayer* layer = self->Use(kLayer);
    return layer && layer->IsLocked();
}

void SetLayerLocked(bool locked, ASLayerHandle* self) {
    if (vylSceneLayer* layer = self->Use(kLayer)) layer->SetLocked(locked);
}

ASObject* LayerRoot(const ASLayerHandle* self) {
    const vylSceneLayer* layer = self->Use(kLayer);
    return layer && layer->GetRoot() ? new ASObject(layer->GetRoot()) : nullptr;
}

// UIDs reach scripts unsigned, while the engine's lookups take them signed. SceneLayerByUID casts
// back, so a UID of -2 leaves here as 4294967294 and is still found. 0 stands for no layer.
std::uint32_t LayerUID(const ASLayerHandle* self) {
    const vylSceneLayer* layer = self->Use(kLayer);
    return layer ? static_cast<std::uint32_t>(layer->GetUID()) : 0;
}

// The pointers are borrowed, and the layer goes on owning its objects. Fill walks plain pointers,
// which is why the owning ones are unwrapped into a list first.
std::vector<vylObject*> LayerObjects(const vylSceneLayer& layer) {
    std::vector<vylObject*> objects;
    for (const auto& object : layer.GetObjects())
        objects.push_back(object.get());
    return objects;
}

// Without a layer the script's array is left as it was, not emptied.
void LayerEnumerate(CScriptArray* array, const ASLayerHandle* self) {
    if (const vylSceneLayer* layer = self->Use(kLayer)) Fill<ASObject>(array, LayerObjects(*layer));
}

void LayerEnumerateWithin(CScriptArray* array, const qrVector4&, const ASLayerHandle* self) {
    // Lists the whole layer, whatever the rectangle, as scripts have always seen it.
    LayerEnumerate(array, self);
}

std::uint32_t LayerObjectCount(const ASLayerHandle* self) {
    const vylSceneLayer* layer = self->Use(kLayer);
    return layer ? layer->GetObjectCount() : 0;
}

ASObject* LayerObjectByName(const std::string& name, const ASLayerHandle* self) {
    const vylSceneLayer* layer = self->Use(kLayer);
    return layer ? Handle(layer->FindObjectByName(name)) : nullptr;
}

// The index counts in the order LayerEnumerate lists the objects. On a layer of three, 0 to 2 give
// an object and 3 or more gives null, as the bound is checked before the list is indexed.
ASObject* LayerObjectAt(std::uint32_t index, const ASLayerHandle* self) {
    const vylSceneLayer* layer = self->Use(kLayer);
    if (!layer || index >= layer->GetObjectCount()) return nullptr;
    return Handle(layer->GetObjects()[index].get());
}

ASObject* LayerObjectByUID(std::uint32_t uid, const ASLayerHandle* self) {
    const vylSceneLayer* layer = self->Use(kLayer);
    return layer ? Handle(layer->FindObjectByUID(static_cast<std::int32_t>(uid))) : nullptr;
}

ASObject* LayerObjectAtPoint(float x, float y, const ASLayerHandle* self) {
    const vylSceneLayer* layer = self->Use(kLayer);
    return layer ? Handle(layer->ObjectAt(x, y)) : nullptr;
}

ASObject* LayerObjectAtVector(const qrVector2& point, const ASLayerHandle* self) {
    return LayerObjectAtPoint(point.x, point.y, self);
}

std::uint32_t LayerObjectOrder(ASObject* object, const ASLayerHandle* self) {
    // AngelScript passes an Object@ argument with a reference that the called function has to give
    // back. The holder stands before the first return, so the early ways out are covered too. The
    // script may pass null.
    ASHeld<ASObject> held(object);
    const vylSceneLayer* layer = self->Use(kLayer);
    const vylObject* story = object ? object->GetStoryObject() : nullptr;
    // A handle can be there without a story object behind it; it then has no place on any layer.
    if (!layer || !story) return kNotFound;
    return static_cast<std::uint32_t>(layer->IndexOfObject(story));
}

// The range of the index is left to SetObjectOrder, whose answer is passed on. A missing layer, a
// null object or a handle without a story object gives false before it is asked.
bool LayerOrderObject(ASObject* object, std::uint32_t index, ASLayerHandle* self) {
    ASHeld<ASObject> held(object);
    vylSceneLayer* layer = self->Use(kLayer);
    vylObject* story = object ? object->GetStoryObject() : nullptr;
    return layer && story && layer->SetObjectOrder(story, index);
}

// An unlocked layer named Front reads "Front [SceneLayer] (Locked = false)"; with no layer the
// text is empty.
std::string LayerAsString(const ASLayerHandle* self) {
    const vylSceneLayer* layer = self->Use(kLayer);
    if (!layer) return {};
    return layer->GetName() + " [SceneLayer] (Locked = " + (layer->IsLocked() ? "true" : "false") + ")";
}

// ---------------------------------------------------------------- __Scene

vylScene* CurrentScene() {
    const vylStoryManager* story = vylStoryManager::Current();
    return story ? story->GetCurrentScene() : nullptr;
}

// Behind the global __SCENE(). The scene is looked up at each call, so a script gets the one that
// is current at that moment.
ASSceneHandle* GetCurrentScene() {
    return ASSceneHandle::Make(CurrentScene());
}

// The size is the project's canvas, the same whichever scene is asked; the handle only has to lead
// to a scene. Without a scene or a project both sides are 0, which matters to a script that
// divides by them.
qrVector2 SceneSize(const ASSceneHandle* self) {
    if (!self->Use(kScene) || !vylProjectManager::Exists()) return {0, 0};
    const vylProjectManager* project = vylProjectManager::Instance();
    return {static_cast<float>(project->GetCanvasWidth()), static_cast<float>(project->GetCanvasHeight())};
}

// Index order is kept, and SceneEnumerateObjects builds its own order on it.
std::vector<vylSceneLayer*> SceneLayers(const vylScene& scene) {
    std::vector<vylSceneLayer*> layers;
    for (unsigned i = 0; i < scene.GetLayerCount(); ++i)
        layers.push_back(scene.GetLayerByIndex(i));
    return layers;
}

void SceneEnumerateLayers(CScriptArray* array, const ASSceneHandle* self) {
    if (const vylScene* scene = self->Use(kScene)) Fill<ASLayerHandle>(array, SceneLayers(*scene));
}

void SceneEnumerateObjects(CScriptArray* array, const ASSceneHandle* self) {
    const vylScene* scene = self->Use(kScene);
    if (!scene) return;
    // The objects of all layers are gathered before the array is filled once. Fill empties the
    // array, so filling it layer by layer would leave just the last layer's objects. With layers
    // of two and three objects, slots 0 and 1 come from the first and 2 to 4 from the second.
    std::vector<vylObject*> objects;
    for (vylSceneLayer* layer : SceneLayers(*scene)) {
        const std::vector<vylObject*> more = LayerObjects(*layer);
        objects.insert(objects.end(), more.begin(), more.end());
    }
    Fill<ASObject>(array, objects);
}

// Takes every object the scene collects under the name, where SceneObjectByName gives a single
// one. Without a scene the array is left untouched.
void SceneEnumerateObjectsByName(const std::string& name, CScriptArray* array, const ASSceneHandle* self) {
    const vylScene* scene = self->Use(kScene);
    if (!scene) return;
    std::list<vylObject*> objects;
    scene->CollectObjectsByName(name, objects);
    Fill<ASObject>(array, objects);
}

// An empty name is answered with null here and never reaches the scene's search.
ASObject* SceneObjectByName(const std::string& name, const ASSceneHandle* self) {
    const vylScene* scene = self->Use(kScene);
    return scene && !name.empty() ? Handle(scene->FindObject(name)) : nullptr;
}

ASObject* SceneObjectByUID(std::uint32_t uid, const ASSceneHandle* self) {
    const vylScene* scene = self->Use(kScene);
    // The not-found value would turn into -1 in the cast below, so it is refused before the
    // search.
    if (!scene || uid == kNotFound) return nullptr;
    return Handle(scene->FindObjectByUID(static_cast<std::int32_t>(uid)));
}

ASLayerHandle* SceneLayerAt(std::uint32_t index, const ASSceneHandle* self) {
    const vylScene* scene = self->Use(kScene);
    return scene && index < scene->GetLayerCount() ? ASLayerHandle::Make(scene->GetLayerByIndex(index))
                                                   : nullptr;
}

ASLayerHandle* SceneLayerByName(const std::string& name, const ASSceneHandle* self) {
    const vylScene* scene = self->Use(kScene);
    return scene ? ASLayerHandle::Make(scene->GetLayer(name)) : nullptr;
}

ASLayerHandle* SceneLayerByUID(std::uint32_t uid, const ASSceneHandle* self) {
    const vylScene* scene = self->Use(kScene);
    return scene ? ASLayerHandle::Make(scene->GetLayerByUID(static_cast<std::int32_t>(uid))) : nullptr;
}

ASLayerHandle* SceneDefaultLayer(ASSceneHandle* self) {
    vylScene* scene = self->Use(kScene);
    return scene ? ASLayerHandle::Make(scene->GetDefaultLayer()) : nullptr;
}

std::uint32_t SceneLayerCount(const ASSceneHandle* self) {
    const vylScene* scene = self->Use(kScene);
    return scene ? scene->GetLayerCount() : 0;
}

// A layer of another scene has a negative order, as IsLayerOf relies on; an order of -1 leaves
// here as kNotFound.
std::uint32_t SceneLayerOrder(ASLayerHandle* layer, const ASSceneHandle* self) {
    ASHeld<ASLayerHandle> held(layer);
    const vylScene* scene = self->Use(kScene);
    if (!scene || !layer || !layer->Get()) return kNotFound;
    return static_cast<std::uint32_t>(scene->GetLayerOrder(layer->Get()));
}

void SceneOrderLayer(ASLayerHandle* layer, std::uint32_t index, ASSceneHandle* self) {
    ASHeld<ASLayerHandle> held(layer);
    vylScene* scene = self->Use(kScene);
    // An index past the end is ignored, not clamped: with three layers, 0 to 2 move the layer and
    // 3 does nothing. The method returns nothing, so the script isn't told.
    if (!scene || !layer || !layer->Get() || index >= scene->GetLayerCount()) return;
    // A layer that belongs to another scene has a negative order and must not be moved within this
    // one.
    if (scene->GetLayerOrder(layer->Get()) < 0) return;
    scene->OrderLayer(layer->Get(), index);
}

bool IsLayerOf(const vylScene& scene, const vylSceneLayer* layer) {
    return scene.GetLayerOrder(layer) >= 0;
}

// The finish of every create: a new story object on the scene object, added to the layer; null
// (and nothing made) when the scene holds as many objects as it may.
ASObject* Adopt(vylScene& scene, vylSceneLayer& layer, qrObject* live) {
    auto story = std::make_unique<vylObject>();
    // Attached before the scene is asked, so that a refusal can take the live object down through
    // DestroyInstance, while the unique_ptr frees the story object.
    story->AttachInstance(live, false);
    if (!scene.Admits(*story)) {
        story->DestroyInstance();
        return nullptr;
    }
    // Only objects made while the story runs are flagged as not saved; one made at any other time
    // keeps the flag off.
    story->SetNotSaved(vylStoryPlayerLink::IsStoryRunning());
    // Ownership leaves the unique_ptr here. Both paths below hand the raw pointer to a layer, so a
    // new return between them would leak it.
    vylObject* object = story.release();
    // A live object goes only where it is shown (a page's layer on stage, or an open screen,
    // drawn in one container): on another scene's layer, or a layer off stage, nothing would
    // own it.
    if (IsLayerOf(scene, &layer) && scene.AddObjectToLayer(object, layer, true)) return new ASObject(object);
    // The story object stays on the layer without a live one, and the script still gets a handle
    // to it. Its live object is gone by then, so callers must not touch the pointer they passed
    // in.
    object->DestroyInstance();
    layer.AddObject(object);
    return new ASObject(object);
}

// The name alone has to settle the type. A name carried by no asset, or by assets of two types, is
// refused with a message, since picking one of them would be a guess.
qrObject* ObjectFromAsset(const std::string& name) {
    if (!qrAssetManager::Exists()) return nullptr;
    qrAssetManager* assets = qrAssetManager::Instance();
    std::vector<std::string> types;
    assets->ListTypesOfName(name, types);
    if (types.empty()) {
        qrDebug::Instance()->Error("Script: CreateObjectByName: Can not find asset named %s", name.c_str());
        return nullptr;
    }
    if (types.size() > 1) {
        qrDebug::Instance()->Error(
            "Script: CreateObjectByName: More than one assets of different types are named %s", name.c_str());
        return nullptr;
    }
    // The manager's own object for the type comes first; an asset it makes none for is shown
    // through its preview. If that fails too, the result is null without a message.
    if (qrObject* object = assets->CreateObject(types.front(), name)) return object;
    qrResource* asset = assets->GetAsset(types.front(), name);
    return asset ? asset->CreatePreview() : nullptr;
}

qrObject* ObjectFromType(const std::string& type) {
    qrObject* object = qrObjectTypeRegistry::Create(type);
    if (!object) {
        qrDebug::Instance()->Error("Script: CreateObjectByType: %s is not a valid object type", type.c_str());
        return nullptr;
    }
    // The object is named after its type and nothing makes the name unique, so two objects made
    // from "Text" are both called "Text".
    object->SetName(type);
    return object;
}

qrObject* ObjectFromMarkup(const std::string& markup) {
    qrXML xml;
    qrObject* object = nullptr;
    // More objects than any scene holds are never built.
    if (xml.Parse(markup) && vylObjectDefinition::CountSceneObjects(xml) > vylScene::MaxSceneObjects()) {
        qrDebug::Instance()->Error(
            "Script: CreateObjectFromVYM: the markup holds more objects than a scene may (%zu)",
            vylScene::MaxSceneObjects());
        return nullptr;
    }
    // Markup that didn't parse skips the count above and is judged here by whether it left a root
    // element. That element's name picks the object type, and the object loads itself from the
    // same element.
    if (xml.HasElement()) {
        object = qrObjectTypeRegistry::Create(xml.GetName());
        if (object) object->Load(&xml);
    }
    // Reached both without a root element and with one whose name is no registered type, so the
    // message covers either case.
    if (!object) qrDebug::Instance()->Error("Script: CreateObjectFromVYM: VyloriaML is invalid");
    return object;
}

// What an object made from a script's text keeps of it for each byte: nothing of the name of
// the asset or type it is made from; of markup, what a text keeps of its words, the most any
// of it takes.
std::size_t NothingKept() {
    return 0;
}

// What an object made from a script's text keeps of it: its own text (a text's words, a
// button's caption) in the slot of the one a script gives it, which the next one replaces, and
// the rest of what it was made from.
struct MadeKeeps {
    // Null when the object has no text of its own; CreateOn then records only the rest.
    const char* slot = nullptr;
    std::size_t own = 0;
    std::size_t rest = 0;
};

// Of the name of the asset or type it is made from, its story object keeps the name.
MadeKeeps KeepsName(qrObject&, const std::string& name) {
    // A name of 12 bytes gives no slot, no own text and a rest of 12.
    return {nullptr, 0, name.size()};
}

// Of markup, the rest is what its definition will hold beside its own text, as the object
// writes itself (what it does not take is dropped, and the references the markup spelt its own
// text with go with that text), never more than the markup held beside that text.
MadeKeeps KeepsMarkup(qrObject& live, const std::string& markup) {
    MadeKeeps keeps;
    keeps.slot = ASOwnKeptText(live, keeps.own);
    // Capped at the markup's size so that the unsigned subtraction below can't wrap round to a
    // huge number.
    keeps.own = std::min(keeps.own, markup.size());
    qrXML saved(live.GetTypeName());
    live.Save(&saved, 0);
    // Blanks the object's own text in the written form, as it is already counted in own and would
    // otherwise be counted twice.
    if (keeps.slot) saved.WriteString(keeps.slot, "");
    // Take 100 bytes of markup with 30 of own text, which leaves 70. If the object writes itself
    // in 40 bytes the rest is 40; if it writes 90, the rest is held at 70.
    keeps.rest = std::min(saved.ElementToString().size(), markup.size() - keeps.own);
    return keeps;
}

// Every create: what the new object will keep of the text is asked for before it is made, and
// counted once it is (ASObject::KeepText).
template <qrObject* (*Make)(const std::string&),
          MadeKeeps (*Keeps)(qrObject&, const std::string&) = KeepsName,
          std::size_t (*KeptPerByte)() = NothingKept>
ASObject* CreateOn(const std::string& text, ASLayerHandle* layerHandle, ASSceneHandle* self) {
    ASHeld<ASLayerHandle> held(layerHandle);
    vylScene* scene = self->Use(kScene);
    vylSceneLayer* layer = layerHandle ? layerHandle->Get() : nullptr;
    if (!scene || !layer) return nullptr;
    // Read once, so that the room reserved and the text recorded further down are worked out at
    // the same rate.
    const std::size_t keptPerByte = KeptPerByte();
    // Comes before Make, so that a refusal leaves nothing built that would have to be torn down.
    if (!ASReserveHeap(ASStoryKeeps(text.size(), keptPerByte))) return nullptr;
    qrObject* live = Make(text);
    if (!live) return nullptr;
    // Has to come before Adopt: it reads the live object, which Adopt destroys when the scene is
    // full or the layer isn't on show.
    const MadeKeeps keeps = Keeps(*live, text);
    ASObject* made = Adopt(*scene, *layer, live);
    if (!made) return nullptr;
    if (keeps.slot && keeps.own > 0) made->KeepText(keeps.slot, keptPerByte, keeps.own);
    // Recorded under a slot name of its own, so it stands beside the object's own text and isn't
    // replaced when a script gives the object a new one.
    made->KeepText("made from", keptPerByte, keeps.rest);
    return made;
}

template <qrObject* (*Make)(const std::string&),
          MadeKeeps (*Keeps)(qrObject&, const std::string&) = KeepsName,
          std::size_t (*KeptPerByte)() = NothingKept>
ASObject* CreateOnDefault(const std::string& text, ASSceneHandle* self) {
    vylScene* scene = self->Use(kScene);
    vylSceneLayer* layer = scene ? scene->GetDefaultLayer() : nullptr;
    // The new layer handle is passed on with its reference, as a script would pass it, and the
    // holder in CreateOn gives it back. Releasing it here as well would drop it twice.
    return layer ? CreateOn<Make, Keeps, KeptPerByte>(text, ASLayerHandle::Make(layer), self) : nullptr;
}

// Active is worked out at the call by comparing with CurrentScene(), so the same handle can read
// true now and false after the story has moved on.
std::string SceneAsString(const ASSceneHandle* self) {
    const vylScene* scene = self->Use(kScene);
    if (!scene) return {};
    return std::string("[Scene] (Active = ") + (scene == CurrentScene() ? "true" : "false") + ")";
}

template <class Handle>
void Method(asIScriptEngine* engine, const char* type, const char* declaration, const asSFuncPtr& function) {
    // With this calling convention the script object arrives as the last argument, which is why
    // self closes the parameter list of each function bound here.
    AS_CHECK(engine->RegisterObjectMethod(type, declaration, function, asCALL_CDECL_OBJLAST));
}

} // namespace

// AngelScript refuses a declaration that names an unknown type, so Object, UID, the vectors and
// the array template have to be registered before this runs.
void RegisterSceneLayerBindings(asIScriptEngine* engine) {
    const char* type = "SceneLayer";
    ASLayerHandle::RegisterType(engine, type);
    const auto method = [&](const char* declaration, const asSFuncPtr& function) {
        Method<ASLayerHandle>(engine, type, declaration, function);
    };
    method("string get_name() const", asFUNCTION(LayerName));
    method("bool get_locked() const", asFUNCTION(LayerLocked));
    method("void set_locked(bool)", asFUNCTION(SetLayerLocked));
    method("Object@ GetRootObject() const", asFUNCTION(LayerRoot));
    method("UID GetUID()", asFUNCTION(LayerUID));
    method("void EnumerateObjects(array<Object@>& inout) const", asFUNCTION(LayerEnumerate));
    method("uint GetObjectCount() const", asFUNCTION(LayerObjectCount));
    // Scripts see overloads told apart by parameter type. The C++ functions behind them have
    // separate names, so asFUNCTION can take the address of each without a cast.
    method("Object@ GetObject(const string& in) const", asFUNCTION(LayerObjectByName));
    method("Object@ GetObject(uint) const", asFUNCTION(LayerObjectAt));
    method("Object@ GetObjectByUID(UID) const", asFUNCTION(LayerObjectByUID));
    method("Object@ GetObjectAt(float x, float y) const", asFUNCTION(LayerObjectAtPoint));
    method("Object@ GetObjectAt(const Vector2& in) const", asFUNCTION(LayerObjectAtVector));
    method("void EnumerateObjectsWithin(array<Object@>& inout, const Vector4 &in) const",
           asFUNCTION(LayerEnumerateWithin));
    method("uint GetObjectOrder(Object@) const", asFUNCTION(LayerObjectOrder));
    method("bool OrderObject(Object@, uint)", asFUNCTION(LayerOrderObject));
    method("string AsString() const", asFUNCTION(LayerAsString));
}

// Has to run after RegisterSceneLayerBindings, as many of the declarations below name SceneLayer.
void RegisterSceneBindings(asIScriptEngine* engine) {
    const char* type = "__Scene";
    ASSceneHandle::RegisterType(engine, type);
    AS_CHECK(engine->RegisterGlobalFunction("__Scene@ __SCENE()", asFUNCTION(GetCurrentScene), asCALL_CDECL));
    const auto method = [&](const char* declaration, const asSFuncPtr& function) {
        Method<ASSceneHandle>(engine, type, declaration, function);
    };
    method("const Vector2 get_size() const", asFUNCTION(SceneSize));
    method("void EnumerateLayers(array<SceneLayer@>& inout) const", asFUNCTION(SceneEnumerateLayers));
    method("void EnumerateObjects(array<Object@>& inout) const", asFUNCTION(SceneEnumerateObjects));
    method("void EnumerateObjectsByName(const string &in name, array<Object@>& inout) const",
           asFUNCTION(SceneEnumerateObjectsByName));
    method("Object@ GetObject(const string& in) const", asFUNCTION(SceneObjectByName));
    method("Object@ GetObject(UID) const", asFUNCTION(SceneObjectByUID));
    method("SceneLayer@ GetLayer(uint) const", asFUNCTION(SceneLayerAt));
    method("SceneLayer@ GetLayer(const string& in) const", asFUNCTION(SceneLayerByName));
    method("SceneLayer@ GetLayerByUID(UID) const", asFUNCTION(SceneLayerByUID));
    method("SceneLayer@ GetDefaultLayer()", asFUNCTION(SceneDefaultLayer));
    method("uint GetLayerCount() const", asFUNCTION(SceneLayerCount));
    method("uint GetLayerOrder(SceneLayer@) const", asFUNCTION(SceneLayerOrder));
    method("void OrderLayer(SceneLayer@, uint)", asFUNCTION(SceneOrderLayer));
    method("Object@ CreateObjectByName(const string& in, SceneLayer@ layer)",
           asFUNCTION(CreateOn<ObjectFromAsset>));
    method("Object@ CreateObjectByName(const string& in)", asFUNCTION(CreateOnDefault<ObjectFromAsset>));
    method("Object@ CreateObjectByType(const string& in, SceneLayer@ layer)",
           asFUNCTION(CreateOn<ObjectFromType>));
    method("Object@ CreateObjectByType(const string& in)", asFUNCTION(CreateOnDefault<ObjectFromType>));
    // The inner parentheses keep the macro from splitting the template arguments at their commas.
    // The rate is passed as a function, not a number, so it is asked for at each create.
    method("Object@ CreateObjectFromVYM(const string& in, SceneLayer@ layer)",
           asFUNCTION((CreateOn<ObjectFromMarkup, KeepsMarkup, &qrTextBase::MaxBytesPerTextByte>)));
    method("Object@ CreateObjectFromVYM(const string& in)",
           asFUNCTION((CreateOnDefault<ObjectFromMarkup, KeepsMarkup, &qrTextBase::MaxBytesPerTextByte>)));
    method("string AsString() const", asFUNCTION(SceneAsString));
}
