// The typed object handles. A setter changes a live object that passes the type test and
// records the value in the story object's definition; on a live object of another type it
// does nothing. A getter answers from a live object that passes the test, a neutral value from
// one that fails it, and from the definition when there is no live object. A text the object
// keeps (a text's words, a button's caption) is asked of what the scripts hold before it is
// set, and counted once the object took it; one the object refuses changes nothing.
#include "bindings/ASObjectTypes.h"

#include <angelscript.h>
#include <angelscript/scriptarray.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "assets/qrAnimation.h"
#include "assets/qrAssetManager.h"
#include "assets/qrBitmapFont.h"
#include "assets/qrShape.h"
#include "assets/qrTexture.h"
#include "bindings/ASObject.h"
#include "core/StringUtils.h"
#include "core/qrDebug.h"
#include "core/qrXML.h"
#include "platform/win32/CRuntime.h"
#include "scene/objects/qrButton.h"
#include "scene/objects/qrImage.h"
#include "scene/objects/qrScrollCanvas.h"
#include "scene/objects/qrStateObject.h"
#include "scene/objects/qrVideoImage.h"
#include "script/ASSetup.h"
#include "script/ASWeakHandle.h"
#include "text/qrSmartText.h"
#include "text/qrSystemText.h"
#include "text/qrTextBase.h"
#include "widgets/vylSliderBase.h"

using namespace AngelScript;

namespace {

using ASMaskHandle = ASWeakHandle<qrImage>;
const char* const kMask = "mask's image";

// Text for the definition only. Setters hand the live object the value itself and give this text
// to WriteAttribute, so the live value never passes through a string.
std::string FloatText(float value) {
    return win32::FormatG(value);
}
// The components are joined by bare commas with no space. The same attributes (`tile`,
// `scroll-position`) are read back through GetVector2Attribute, so the form written here has to
// stay one that reader takes.
std::string Vector2Text(const qrVector2& v) {
    return win32::FormatG(v.x) + "," + win32::FormatG(v.y);
}
std::string Vector4Text(const qrVector4& v) {
    return win32::FormatG(v.x) + "," + win32::FormatG(v.y) + "," + win32::FormatG(v.z) + "," +
           win32::FormatG(v.w);
}
std::string BoolText(bool value) {
    return value ? "true" : "false";
}

// The live object as T when it passes the type test.
template <class T>
T* Live(const ASObject* self, const char* type) {
    // The handle's live object can be gone at any call, so it is fetched anew each time and the
    // result is not kept between calls.
    qrObject* live = self->GetSceneObject();
    // Both the engine's own type name and the C++ type have to match. Null stands for two cases,
    // no live object and one of another type; a getter that must tell them apart asks
    // GetSceneObject again, as ButtonGetEnabled does.
    return live && live->IsA(type) ? dynamic_cast<T*>(live) : nullptr;
}

// The pattern of the typed setters: the live object when it passes the test (then the value
// is recorded too, unless the object refused it: an `apply` that answers false), nothing at
// all when it fails, the definition alone without one. Whether the value was set.
template <class T, class Apply>
bool Set(ASObject* self, const char* type, const std::string& attribute, const std::string& text,
         Apply apply) {
    // Three ways out: no live object goes straight to the definition, a live object of the right
    // type is changed first and then recorded, and one of the wrong type ends the call with the
    // definition untouched.
    qrObject* live = self->GetSceneObject();
    if (live) {
        T* typed = live->IsA(type) ? dynamic_cast<T*>(live) : nullptr;
        if (!typed) return false;
        // The return type of `apply` decides at compile time whether the object can refuse. A
        // lambda that only calls a setter returns void and counts as accepted; one that is to
        // report a refusal must `return` the setter's bool, as those in TextSetText and
        // ButtonSetCaption do.
        if constexpr (std::is_same_v<std::invoke_result_t<Apply, T&>, bool>) {
            // Refused, the story object must not keep it either: what is built from it next
            // (a screen's copy of a shared layer, a page entered again) would show it.
            if (!apply(*typed)) return false;
        } else {
            apply(*typed);
        }
    }
    // Reached only after the live object took the value, or when there is none. Writing earlier
    // would leave a refused value in the definition.
    self->WriteAttribute(attribute, text);
    // True also when only the definition was written, so a kept text set without a live object
    // still reports as taken.
    return true;
}

// A text a script gives an object, which the object keeps: the type that takes it, the
// attribute the definition keeps it in, what a live object keeps for each byte of it, and the
// bytes of the one a live object of the type holds.
struct KeptText {
    // The name is compared with IsA, so it covers derived types as well. It must agree with the
    // C++ type given to SetKept, because Set tests both.
    const char* type;
    const char* attribute;
    // A function and not a number, so the factor is worked out at each set from what the text and
    // button classes report.
    std::size_t (*liveBytesPerByte)();
    // Takes the object as its base type, so texts and buttons can share one table. The functions
    // below cast it themselves and answer 0 when the cast fails.
    std::size_t (*heldBytes)(const qrObject& live);
};

// A text lays its words out; a button keeps its caption and writes it into the text of each of
// its looks as it shows them.
const KeptText kWords{"TextBase", "text", &qrTextBase::MaxBytesPerTextByte, [](const qrObject& live) {
                          const auto* text = dynamic_cast<const qrTextBase*>(&live);
                          return text ? text->GetText().size() : 0;
                      }};
// The text factor is counted once per look, since each look's text can hold the caption, and 2 is
// added on top. If a text kept 10 bytes per byte and a button had 3 looks, the factor would be 2 +
// 3 * 10 = 32.
const KeptText kCaption{"Button", "caption",
                        [] { return 2 + qrButton::kStateCount * qrTextBase::MaxBytesPerTextByte(); },
                        [](const qrObject& live) {
                            const auto* button = dynamic_cast<const qrButton*>(&live);
                            return button ? button->GetCaption().size() : 0;
                        }};

// The pattern of the setters of a kept text: what the object keeps of it is asked of what the
// scripts hold before anything is set, and counted once the object took it; refused by either,
// the object keeps what it had and nothing more is counted.
template <class T, class Apply>
void SetKept(ASObject* self, const KeptText& kept, const std::string& text, Apply apply) {
    // Only the type is checked here, and a missing live object passes, because the text then goes
    // into the definition alone.
    const qrObject* live = self->GetSceneObject();
    // The test comes before KeepText so that an object which cannot take the text never has one
    // asked for or counted on its behalf.
    if (live && !live->IsA(kept.type)) return;
    // The setting itself is handed over as a callback, and its bool tells KeepText whether the
    // object took the text. The callback captures locals by reference, so it is valid only while
    // this call runs and must not be stored.
    self->KeepText(kept.attribute, kept.liveBytesPerByte(), text.size(),
                   [&] { return Set<T>(self, kept.type, kept.attribute, text, apply); });
}

// The callers put their default into `out` first and mostly ignore the result, so they depend on a
// missing attribute leaving `out` as it was. Without a story object `out` is not touched at all.
bool DefinitionString(const ASObject* self, const std::string& name, std::string& out) {
    const vylObject* story = self->GetStoryObject();
    return story && story->GetStringAttribute(name, out);
}

template <class Value>
Value DefinitionValue(const ASObject* self, const std::string& name, Value fallback) {
    // A handle may have no story object, in which case the fallback is the whole answer.
    const vylObject* story = self->GetStoryObject();
    if (!story) return fallback;
    // The results of the attribute readers are ignored; starting from the fallback is what
    // supplies the default when the attribute is absent.
    Value value = fallback;
    // The type of the fallback picks the reader, so its spelling matters: 0.0f reads a float,
    // while a plain 0 would make Value an int and fall through to the Vector4 reader, which takes
    // no int.
    if constexpr (std::is_same_v<Value, float>)
        story->GetFloatAttribute(name, value);
    else if constexpr (std::is_same_v<Value, bool>)
        story->GetBoolAttribute(name, value);
    else if constexpr (std::is_same_v<Value, qrVector2>)
        story->GetVector2Attribute(name, value);
    else
        story->GetVector4Attribute(name, value);
    return value;
}

// ---------------------------------------------------------------- casts

template <const char* Tested, const char* Target>
ASObject* DownCast(ASObject* self) {
    // Casting a null handle is no error: it gives null without a warning.
    if (!self) return nullptr;
    // The same ASObject serves every script type here, so a cast converts nothing. It only checks
    // what the handle stands for before a script may use it under the narrower type.
    if (self->IsOfType(Tested)) {
        // The returned handle is a reference of its own that the script releases later. Without
        // the AddRef the object's count would drop once too often.
        self->AddRef();
        return self;
    }
    // A failed cast is reported but does not stop the script, which gets null and has to test for
    // it. `Target` is used only in this message; the decision rests on `Tested`.
    qrDebug::Instance()->Warning("Script: Casting error: %s (%s) can not be converted into %s",
                                 self->GetName().c_str(), self->GetTypeName().c_str(), Target);
    return nullptr;
}

// Needs no type test, since any typed handle is already an ASObject, but it returns a new
// reference just as DownCast does.
ASObject* UpCast(ASObject* self) {
    if (self) self->AddRef();
    return self;
}

// Named arrays because a string literal cannot be a template argument. In each pair the Type
// string is what IsOfType tests and the Name string is the wording of the warning. The tested name
// can differ from the script's: `Text` tests TextBase and `Set` tests StateObject.
constexpr char kImageType[] = "Image";
constexpr char kImageName[] = "an Image object";
constexpr char kVideoType[] = "Video";
constexpr char kVideoName[] = "a Video object";
constexpr char kTextType[] = "TextBase";
constexpr char kTextName[] = "a Text object";
constexpr char kSetType[] = "StateObject";
constexpr char kSetName[] = "StateObject";
constexpr char kButtonType[] = "Button";
constexpr char kButtonName[] = "a Button object";
constexpr char kSliderType[] = "Slider";
constexpr char kSliderName[] = "a Slider object";
constexpr char kScrollType[] = "ScrollCanvas";
constexpr char kScrollName[] = "a ScrollCanvas object";

// Registered types have no inheritance in AngelScript, so the relation to Object is built from two
// cast methods: an explicit one down from Object, which may give null, and an implicit one up from
// the type. Both types have to be registered by then.
template <const char* Tested, const char* Target>
void RegisterCasts(asIScriptEngine* engine, const char* type, const char* handleDeclaration) {
    // The extra parentheses keep the comma between the template arguments from splitting the
    // macro's argument in two.
    AS_CHECK(engine->RegisterObjectMethod("Object", handleDeclaration, asFUNCTION((DownCast<Tested, Target>)),
                                          asCALL_CDECL_OBJLAST));
    AS_CHECK(
        engine->RegisterObjectMethod(type, "Object@ opImplCast()", asFUNCTION(UpCast), asCALL_CDECL_OBJLAST));
}

// The object-last convention is why each bound function takes `self` as its final parameter, after
// the script's own arguments. The compiler does not check the declaration string against the C++
// signature, so the two have to be changed together.
void Method(asIScriptEngine* engine, const char* type, const char* declaration, const asSFuncPtr& function) {
    AS_CHECK(engine->RegisterObjectMethod(type, declaration, function, asCALL_CDECL_OBJLAST));
}

void RegisterHandleType(asIScriptEngine* engine, const char* type) {
    // A reference type is registered with size 0, since scripts only hold handles to it. The type
    // has to exist before any member can be added to it.
    AS_CHECK(engine->RegisterObjectType(type, 0, asOBJ_REF));
    RegisterObjectMembers(engine, type);
}

// ---------------------------------------------------------------- Mask

qrImageMask* MaskOf(const ASMaskHandle* self) {
    // The mask is part of its image, so it is reached through the weak handle at each call and the
    // pointer must not outlive the call. The functions below treat null as nothing to change or a
    // neutral answer.
    qrImage* image = self->Use(kMask);
    return image ? &image->GetMask() : nullptr;
}

void MaskSetFlip(bool flip, ASMaskHandle* self) {
    if (qrImageMask* mask = MaskOf(self)) {
        mask->flip = flip;
        // The fields are written directly, past any setter, so the mask has to be told to work out
        // its texture coordinates again. The other mask setters that write fields do the same.
        // Unlike the image setters, none of them records anything in the definition.
        mask->UpdateTexCoords();
    }
}
bool MaskGetFlip(const ASMaskHandle* self) {
    const qrImageMask* mask = MaskOf(self);
    return mask && mask->flip;
}
void MaskSetMirror(bool mirror, ASMaskHandle* self) {
    if (qrImageMask* mask = MaskOf(self)) {
        mask->mirror = mirror;
        mask->UpdateTexCoords();
    }
}
bool MaskGetMirror(const ASMaskHandle* self) {
    const qrImageMask* mask = MaskOf(self);
    return mask && mask->mirror;
}
// An empty name is the answer both when the image is gone and when the mask has no texture name.
std::string MaskGetTexture(const ASMaskHandle* self) {
    const qrImageMask* mask = MaskOf(self);
    return mask ? mask->textureName : std::string();
}
void MaskSetTexture(const std::string& name, ASMaskHandle* self) {
    if (qrImageMask* mask = MaskOf(self)) mask->ChangeTexture(name);
}
qrVector4 MaskGetRect(const ASMaskHandle* self) {
    const qrImageMask* mask = MaskOf(self);
    return mask ? RectToVector4(mask->pixelRect) : qrVector4{0, 0, 0, 0};
}
void MaskSetRect(const qrVector4& rect, ASMaskHandle* self) {
    qrImageMask* mask = MaskOf(self);
    if (!mask) return;
    // Position and size become edges: {10, 20, 30, 40} gives left 10, top 20, right 40, bottom 60.
    // The sum is made before truncating, so x 10.6 with width 5.6 gives left 10 and right 16.
    // ImageSetClipping truncates the two parts separately and would get 15.
    mask->pixelRect.left = TruncateToPixels(rect.x);
    mask->pixelRect.top = TruncateToPixels(rect.y);
    mask->pixelRect.right = TruncateToPixels(rect.x + rect.z);
    mask->pixelRect.bottom = TruncateToPixels(rect.y + rect.w);
    mask->UpdateTexCoords();
}
void MaskSetRectInts(int x, int y, int w, int h, ASMaskHandle* self) {
    // The ints go through float, which holds whole numbers exactly only up to 16777216; larger
    // ones may be rounded.
    MaskSetRect(
        qrVector4{static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h)},
        self);
}
void MaskSetTiling(float x, float y, ASMaskHandle* self) {
    if (qrImageMask* mask = MaskOf(self)) {
        mask->tile = {x, y};
        mask->UpdateTexCoords();
    }
}
void MaskSetTilingVector(const qrVector2& tile, ASMaskHandle* self) {
    MaskSetTiling(tile.x, tile.y, self);
}

// ---------------------------------------------------------------- Image

void ImageSetFlip(bool flip, ASObject* self) {
    Set<qrImage>(self, "Image", "flip", BoolText(flip), [flip](qrImage& image) { image.SetFlip(flip); });
}
bool ImageGetFlip(const ASObject* self) {
    if (const qrImage* image = Live<qrImage>(self, "Image")) return image->GetFlip();
    return DefinitionValue(self, "flip", false);
}
void ImageSetMirror(bool mirror, ASObject* self) {
    Set<qrImage>(self, "Image", "mirror", BoolText(mirror),
                 [mirror](qrImage& image) { image.SetMirror(mirror); });
}
bool ImageGetMirror(const ASObject* self) {
    if (const qrImage* image = Live<qrImage>(self, "Image")) return image->GetMirror();
    return DefinitionValue(self, "mirror", false);
}

// An exact comparison of names, where the other tests use IsA, so a type derived from Image that
// reports its own name is turned away. The callers rely on this when they static_cast to qrImage,
// and `live` must not be null.
bool TakesTextures(const qrObject* live) {
    const std::string type = live->GetTypeName();
    return type == "Image" || type == "Border";
}

bool ImageSetTexture(const std::string& name, ASObject* self) {
    // A name that does not fit is dropped before either the live object or the definition is
    // touched.
    if (!ASNameFits(name)) return false;
    qrObject* live = self->GetSceneObject();
    if (live && !TakesTextures(live)) return false;
    bool found = true;
    if (live) {
        // The lookup gives null when there is no asset manager, no such asset, or an asset that is
        // not a qrTexture; all three are handled as not found.
        auto* texture = qrAssetManager::Exists()
                            ? dynamic_cast<qrTexture*>(qrAssetManager::Instance()->GetAsset("Texture", name))
                            : nullptr;
        auto* image = static_cast<qrImage*>(live);
        if (!texture) {
            qrDebug::Instance()->Warning("Script: Error in SetTexture: Texture asset (%s) not found",
                                         name.c_str());
            found = false;
        }
        // A failed lookup still goes through: the image loses its former texture and its name
        // becomes empty, which makes ImageGetTexture answer "null".
        image->SetTexture(texture);
        image->SetTextureName(texture ? name : std::string());
        image->Invalidate();
    }
    // The requested name is recorded even when the lookup failed and the result is false. Without
    // a live object nothing is looked up, so the result is true for any name that fits.
    self->WriteAttribute("texture", name);
    return found;
}

std::string ImageGetTexture(const ASObject* self) {
    const qrObject* live = self->GetSceneObject();
    if (live) {
        // Live objects of other types have no texture to name, and the fixed word "generated"
        // tells them apart from an image without one, which gives "null".
        if (!TakesTextures(live)) return "generated";
        const auto* image = static_cast<const qrImage*>(live);
        return image->GetTexture() && !image->GetTextureName().empty() ? image->GetTextureName() : "null";
    }
    std::string text = "null";
    DefinitionString(self, "texture", text);
    return text;
}

void ImageSetClipping(const qrVector4& clip, ASObject* self) {
    Set<qrImage>(self, "Image", "clip", Vector4Text(clip), [&clip](qrImage& image) {
        // Within the pixel reach, the picture's width and height are ints too.
        qrRect rect;
        // Width and height are truncated on their own and then added to the edge: {10.6, 0, 5.6,
        // 8} gives left 10 and right 15. The definition keeps the text of the untruncated values.
        rect.left = TruncateToPixels(clip.x);
        rect.top = TruncateToPixels(clip.y);
        rect.right = rect.left + TruncateToPixels(clip.z);
        rect.bottom = rect.top + TruncateToPixels(clip.w);
        image.SetSourceRect(rect);
    });
}

qrVector4 ImageGetClipping(const ASObject* self) {
    if (const qrImage* image = Live<qrImage>(self, "Image")) {
        // The differences are taken in double because int could overflow: left -2000000000 and
        // right 2000000000 span 4000000000, more than an int can hold.
        qrRect rect;
        image->GetSourceRect(rect);
        // A story's clipping may span more than an int.
        return {static_cast<float>(rect.left), static_cast<float>(rect.top),
                static_cast<float>(static_cast<double>(rect.right) - rect.left),
                static_cast<float>(static_cast<double>(rect.bottom) - rect.top)};
    }
    // The fallbacks run in order: the recorded clipping, then the whole area from 0,0 to the
    // recorded size, then all zeros. A definition with size 200,100 and no clipping gives {0, 0,
    // 200, 100}.
    const vylObject* story = self->GetStoryObject();
    qrVector4 clip{0, 0, 0, 0};
    if (story && story->GetVector4Attribute("clip", clip)) return clip;
    qrVector2 size{0, 0};
    if (story && story->GetVector2Attribute("size", size)) return {0, 0, size.x, size.y};
    return {0, 0, 0, 0};
}

bool ImageSetShape(const std::string& name, ASObject* self) {
    if (!ASNameFits(name)) return false;
    bool found = true;
    // There is no type test, as the shape is set through qrObject itself; any live object accepts
    // one.
    if (qrObject* live = self->GetSceneObject()) {
        auto* shape = qrAssetManager::Exists()
                          ? dynamic_cast<qrShape*>(qrAssetManager::Instance()->GetAsset("Shape", name))
                          : nullptr;
        // Called with null as well, which takes the old shape away. The name "null" is the way to
        // ask for that, so it gives no warning and counts as success; any other unknown name also
        // clears the shape but warns and returns false.
        live->SetShape(shape);
        if (!shape && name != "null") {
            qrDebug::Instance()->Warning("Script: Error in SetShape: Shape asset (%s) not found",
                                         name.c_str());
            found = false;
        }
    }
    // Recorded whether or not the asset was found, as in ImageSetTexture.
    self->WriteAttribute("shape", name);
    return found;
}

std::string ImageGetShape(const ASObject* self) {
    if (const qrObject* live = self->GetSceneObject()) return live->GetShapeName();
    std::string text = "null";
    DefinitionString(self, "shape", text);
    return text;
}

// Answers for a live image only. The definition is not consulted, so an object without a live
// image reports no animations.
const qrAnimation* AnimationOf(const ASObject* self) {
    const qrImage* image = Live<qrImage>(self, "Image");
    return image ? image->GetAnimationState().animation : nullptr;
}

std::uint32_t ImageAnimationCount(const ASObject* self) {
    const qrAnimation* animation = AnimationOf(self);
    return animation ? static_cast<std::uint32_t>(animation->GetSequences().size()) : 0;
}

void ImageEnumerateAnimations(CScriptArray* array, const ASObject* self) {
    const qrAnimation* animation = AnimationOf(self);
    // With no animation the script's array keeps its old contents; with an animation that has no
    // sequences it is resized to empty.
    if (!animation) return;
    std::vector<std::string> names;
    for (const qrAnimationSequence& sequence : animation->GetSequences())
        names.push_back(sequence.name);
    // Sorts a copy of the names, so the animation's own sequence order is untouched. Duplicates
    // stay, and the length therefore matches ImageAnimationCount.
    std::sort(names.begin(), names.end());
    // Resizing first creates the string elements. At then gives the address of each one, and
    // assigning through it is sound only because the declaration fixes the element type to string.
    array->Resize(static_cast<asUINT>(names.size()));
    for (asUINT i = 0; i < names.size(); ++i)
        *static_cast<std::string*>(array->At(i)) = names[i];
}

void ImageChangeAnimation(const std::string& name, ASObject* self) {
    if (!ASNameFits(name)) return;
    qrObject* live = self->GetSceneObject();
    if (live) {
        auto* image = live->IsA("Image") ? dynamic_cast<qrImage*>(live) : nullptr;
        if (!image) return;
        // A live image without an animation has no sequence to switch, but that does not end the
        // call: the name can still be recorded below.
        if (image->GetAnimationState().animation) image->SetAnimationSequence(name);
    }
    const vylObject* story = self->GetStoryObject();
    // Only a story object whose type name is exactly "Image" gets the attribute. This is why the
    // function does not go through Set, which would write it for any type that passes.
    if (story && story->GetTypeName() == "Image") self->WriteAttribute("sequence", name);
}

bool ImageHasMask(const ASObject* self) {
    if (const qrImage* image = Live<qrImage>(self, "Image")) return !image->GetMask().noMask;
    const vylObject* story = self->GetStoryObject();
    // The definition is opened for this one question and released on return. With no story object,
    // or none that opens, the answer is false.
    const std::unique_ptr<qrXML> definition = story ? story->OpenDefinition() : nullptr;
    return definition && definition->EnterChild("Mask");
}

ASMaskHandle* ImageGetMask(const ASObject* self) {
    // Masks are reached on live images only; Live gives null for anything else, and no mask is
    // built from the definition.
    return ASMaskHandle::Make(Live<qrImage>(self, "Image"));
}

void ImageSetTilingVector(const qrVector2& tile, ASObject* self) {
    Set<qrImage>(self, "Image", "tile", Vector2Text(tile), [&tile](qrImage& image) { image.SetTile(tile); });
}
void ImageSetTiling(float x, float y, ASObject* self) {
    ImageSetTilingVector(qrVector2{x, y}, self);
}
qrVector2 ImageGetTiling(const ASObject* self) {
    if (const qrImage* image = Live<qrImage>(self, "Image")) return image->GetTile();
    // A tiling of 1,1 is the default, so the picture is repeated once each way.
    return DefinitionValue(self, "tile", qrVector2{1, 1});
}

// Shared by Image and Video, since each registered type needs its own copy of the methods. The
// declarations name Mask, Vector2, Vector4 and array<string>, which must be known to the engine
// before this runs.
void RegisterImageMembers(asIScriptEngine* engine, const char* type) {
    RegisterObjectMembers(engine, type);
    Method(engine, type, "void set_flip(bool b)", asFUNCTION(ImageSetFlip));
    Method(engine, type, "bool get_flip() const", asFUNCTION(ImageGetFlip));
    Method(engine, type, "void set_mirror(bool b)", asFUNCTION(ImageSetMirror));
    Method(engine, type, "bool get_mirror() const", asFUNCTION(ImageGetMirror));
    Method(engine, type, "bool SetTexture(const string& in)", asFUNCTION(ImageSetTexture));
    Method(engine, type, "string GetTexture() const", asFUNCTION(ImageGetTexture));
    Method(engine, type, "void SetClipping(const Vector4& in)", asFUNCTION(ImageSetClipping));
    Method(engine, type, "Vector4 GetClipping() const", asFUNCTION(ImageGetClipping));
    Method(engine, type, "bool SetShape(const string& in)", asFUNCTION(ImageSetShape));
    Method(engine, type, "string GetShape() const", asFUNCTION(ImageGetShape));
    Method(engine, type, "uint GetAnimationCount() const", asFUNCTION(ImageAnimationCount));
    Method(engine, type, "void EnumerateAnimations(array<string>&) const",
           asFUNCTION(ImageEnumerateAnimations));
    Method(engine, type, "void ChangeAnimation(const string& in)", asFUNCTION(ImageChangeAnimation));
    Method(engine, type, "bool HasMask() const", asFUNCTION(ImageHasMask));
    Method(engine, type, "Mask@ GetMask() const", asFUNCTION(ImageGetMask));
    // The two script overloads map to C++ functions with different names, because asFUNCTION
    // cannot choose between overloads.
    Method(engine, type, "void SetTiling(float, float)", asFUNCTION(ImageSetTiling));
    Method(engine, type, "void SetTiling(const Vector2& in)", asFUNCTION(ImageSetTilingVector));
    Method(engine, type, "Vector2 GetTiling() const", asFUNCTION(ImageGetTiling));
}

// ---------------------------------------------------------------- Video

std::uint32_t VideoGetChannel(const ASObject* self) {
    if (const qrVideoImage* video = Live<qrVideoImage>(self, "Video"))
        return static_cast<std::uint32_t>(video->GetChannel());
    return static_cast<std::uint32_t>(std::trunc(DefinitionValue(self, "channel", 0.0f)));
}

void VideoSetChannel(std::uint32_t channel, ASObject* self) {
    // Channels run from 0 to 2 and anything higher becomes 2. The argument is unsigned, so a
    // script's -1 arrives as 4294967295 and becomes 2 as well. The clamped number is what both the
    // video and the definition get.
    const std::uint32_t index = channel > 2 ? 2 : channel;
    Set<qrVideoImage>(self, "Video", "channel", win32::Format("%d", static_cast<int>(index)),
                      [index](qrVideoImage& video) { video.SetChannel(static_cast<int>(index)); });
}

// ---------------------------------------------------------------- Text

std::string TextGetText(const ASObject* self) {
    if (const qrTextBase* text = Live<qrTextBase>(self, "TextBase")) return text->GetText();
    std::string value;
    DefinitionString(self, "text", value);
    return value;
}

void TextSetText(const std::string& value, ASObject* self) {
    // Passing back the result of SetText matters: it is how a refused text is kept out of both the
    // definition and the count.
    SetKept<qrTextBase>(self, kWords, value,
                        [&value](qrTextBase& text) { return text.SetText(value, true); });
}

std::string TextGetFont(const ASObject* self) {
    if (const qrObject* live = self->GetSceneObject()) {
        // The two kinds of text name their font differently: a system text by its face, a smart
        // text by its font name. Any other live object gives an empty string, without a look at
        // the definition.
        if (const auto* system = live->IsA("SystemText") ? dynamic_cast<const qrSystemText*>(live) : nullptr)
            return system->GetFace();
        if (const auto* smart = live->IsA("Text") ? dynamic_cast<const qrSmartText*>(live) : nullptr)
            return smart->GetFontName();
        return {};
    }
    std::string value;
    DefinitionString(self, "font", value);
    return value;
}

bool TextSetFont(const std::string& name, ASObject* self) {
    if (!ASNameFits(name)) return false;
    if (qrObject* live = self->GetSceneObject()) {
        auto* smart = live->IsA("Text") ? dynamic_cast<qrSmartText*>(live) : nullptr;
        auto* font = smart && qrAssetManager::Exists()
                         ? dynamic_cast<qrBitmapFont*>(qrAssetManager::Instance()->GetAsset("Font", name))
                         : nullptr;
        // One exit for several cases: a live object that is not a "Text", which includes a system
        // text, no asset manager, or no such font. Nothing has been changed at this point.
        if (!font) return false;
        smart->SetBitmapFont(font);
        // The glyphs laid out so far belong to the old font.
        smart->OnTextChanged(true);
        return true;
    }
    // With no live object the name is recorded without checking that the font exists, so true here
    // means only that it was written down.
    if (!self->GetStoryObject()) return false;
    self->WriteAttribute("font", name);
    return true;
}

// ---------------------------------------------------------------- Set

qrStateObject* StatesOf(const ASObject* self) {
    // Goes through FromObject instead of the name test of Live. The state functions work on live
    // objects only; without one they report no states and a change is dropped.
    qrObject* live = self->GetSceneObject();
    return live ? qrStateObject::FromObject(live) : nullptr;
}

void SetEnumerateStates(CScriptArray* array, ASObject* self) {
    const qrStateObject* states = StatesOf(self);
    // The script's array is left as it was when there are no states to ask.
    if (!states) return;
    const std::vector<std::string>& names = states->GetStateNames();
    array->Resize(static_cast<asUINT>(names.size()));
    for (asUINT i = 0; i < names.size(); ++i)
        *static_cast<std::string*>(array->At(i)) = names[i];
}

void SetChangeState(const std::string& name, ASObject* self) {
    if (!ASNameFits(name)) return;
    // The new state is not written to the definition.
    if (qrStateObject* states = StatesOf(self)) states->SetState(name, true);
}

std::uint32_t SetStateCount(const ASObject* self) {
    const qrStateObject* states = StatesOf(self);
    return states ? static_cast<std::uint32_t>(states->GetStateNames().size()) : 0;
}

bool SetHasState(const std::string& name, const ASObject* self) {
    const qrStateObject* states = StatesOf(self);
    return states && states->HasState(name);
}

// ---------------------------------------------------------------- Button

bool ButtonGetEnabled(const ASObject* self) {
    if (const qrButton* button = Live<qrButton>(self, "Button")) return button->IsEnabled();
    // Live gave null, so a live object here is one of another type. It gets the neutral answer,
    // and the definition is read only when there is no live object.
    if (self->GetSceneObject()) return false;
    return DefinitionValue(self, "enabled", false);
}

void ButtonSetEnabled(bool enabled, ASObject* self) {
    Set<qrButton>(self, "Button", "enabled", BoolText(enabled),
                  [enabled](qrButton& button) { button.SetEnabled(enabled); });
}

void ButtonSetCaption(const std::string& caption, ASObject* self) {
    SetKept<qrButton>(self, kCaption, caption,
                      [&caption](qrButton& button) { return button.SetCaption(caption); });
}

// ---------------------------------------------------------------- Slider

float SliderGetValue(const ASObject* self) {
    if (const vylSliderBase* slider = Live<vylSliderBase>(self, "Slider")) return slider->GetValue();
    if (self->GetSceneObject()) return 0.0f;
    return DefinitionValue(self, "value", 0.0f);
}

void SliderSetValue(float value, ASObject* self) {
    // The definition gets the number the script passed, not one read back from the slider.
    Set<vylSliderBase>(self, "Slider", "value", FloatText(value),
                       [value](vylSliderBase& slider) { slider.SetValue(value); });
}

qrVector2 SliderGetRange(const ASObject* self) {
    if (const vylSliderBase* slider = Live<vylSliderBase>(self, "Slider")) {
        return {slider->GetMin(), slider->GetMax()};
    }
    if (self->GetSceneObject()) return {0, 0};
    // A definition without the two attributes has the range 0 to 1, while a live object that is no
    // slider gives 0 to 0.
    return {DefinitionValue(self, "from", 0.0f), DefinitionValue(self, "to", 1.0f)};
}

void SliderSetRange(const qrVector2& range, ASObject* self) {
    qrObject* live = self->GetSceneObject();
    // Written out instead of using Set, because one call on the slider is recorded in two
    // attributes and Set writes just one. The order of tests is the same: a wrong type returns
    // before anything is recorded.
    if (live) {
        auto* slider = live->IsA("Slider") ? dynamic_cast<vylSliderBase*>(live) : nullptr;
        if (!slider) return;
        slider->SetRange({range.x, range.y});
    }
    self->WriteAttribute("from", FloatText(range.x));
    self->WriteAttribute("to", FloatText(range.y));
}

// ---------------------------------------------------------------- ScrollCanvas

bool ScrollGetRelative(const ASObject* self) {
    if (const qrScrollCanvas* canvas = Live<qrScrollCanvas>(self, "ScrollCanvas"))
        return canvas->IsRelative();
    if (self->GetSceneObject()) return false;
    // The default is true here, unlike the other flags in the definition, which default to false.
    return DefinitionValue(self, "relative", true);
}

void ScrollSetRelative(bool relative, ASObject* self) {
    Set<qrScrollCanvas>(self, "ScrollCanvas", "relative", BoolText(relative),
                        [relative](qrScrollCanvas& canvas) { canvas.SetRelative(relative); });
}

qrVector2 ScrollGetPosition(const ASObject* self) {
    if (const qrScrollCanvas* canvas = Live<qrScrollCanvas>(self, "ScrollCanvas"))
        return canvas->GetScrollPosition();
    if (self->GetSceneObject()) return {0, 0};
    return DefinitionValue(self, "scroll-position", qrVector2{0, 0});
}

void ScrollTo(const qrVector2& position, ASObject* self) {
    Set<qrScrollCanvas>(self, "ScrollCanvas", "scroll-position", Vector2Text(position),
                        [&position](qrScrollCanvas& canvas) {
                            canvas.SetScrollPosition(position);
                            canvas.Invalidate();
                        });
}

void ScrollToXY(float x, float y, ASObject* self) {
    ScrollTo(qrVector2{x, y}, self);
}

// One component replaced, the other kept (from the definition when there is no live object).
void ScrollComponent(int index, float value, ASObject* self) {
    // The definition is only the starting point; a live canvas replaces it, so the component that
    // is kept is the one currently shown.
    qrVector2 position = DefinitionValue(self, "scroll-position", qrVector2{0, 0});
    if (const qrScrollCanvas* canvas = Live<qrScrollCanvas>(self, "ScrollCanvas"))
        position = canvas->GetScrollPosition();
    (index == 0 ? position.x : position.y) = value;
    // Ending in ScrollTo brings its type test and recording along. From {10, 20}, ScrollY(5) sets
    // {10, 5}, and the definition gets both components. On a live object that is no canvas nothing
    // changes.
    ScrollTo(position, self);
}

void ScrollX(float x, ASObject* self) {
    ScrollComponent(0, x, self);
}

void ScrollY(float y, ASObject* self) {
    ScrollComponent(1, y, self);
}

qrVector2 ScrollRange(const ASObject* self) {
    // The range comes from a live canvas alone and is not kept in the definition, hence 0,0
    // otherwise.
    const qrScrollCanvas* canvas = Live<qrScrollCanvas>(self, "ScrollCanvas");
    return canvas ? canvas->GetScrollRange() : qrVector2{0, 0};
}

} // namespace

const char* ASOwnKeptText(const qrObject& live, std::size_t& bytes) {
    // Uses the same records as the setters, so the attribute named here is the one a set text is
    // kept under. The first matching type wins.
    for (const KeptText* kept : {&kWords, &kCaption}) {
        if (!live.IsA(kept->type)) continue;
        bytes = kept->heldBytes(live);
        // Points at a string literal, so it stays valid and must not be freed. Null together with
        // 0 bytes means that the object's type keeps no such text.
        return kept->attribute;
    }
    bytes = 0;
    return nullptr;
}

void RegisterMaskBindings(asIScriptEngine* engine) {
    const char* type = "Mask";
    // A mask handle is an ASMaskHandle and not an ASObject, so it gets neither the shared object
    // members nor the casts to and from Object.
    ASMaskHandle::RegisterType(engine, type);
    Method(engine, type, "void set_flip(bool b)", asFUNCTION(MaskSetFlip));
    Method(engine, type, "bool get_flip() const", asFUNCTION(MaskGetFlip));
    Method(engine, type, "void set_mirror(bool b)", asFUNCTION(MaskSetMirror));
    Method(engine, type, "bool get_mirror() const", asFUNCTION(MaskGetMirror));
    Method(engine, type, "string GetTexture() const", asFUNCTION(MaskGetTexture));
    Method(engine, type, "void SetTexture(const string& in)", asFUNCTION(MaskSetTexture));
    Method(engine, type, "Vector4 GetRect() const", asFUNCTION(MaskGetRect));
    Method(engine, type, "void SetRect(const Vector4& in)", asFUNCTION(MaskSetRect));
    Method(engine, type, "void SetRect(int,int,int,int)", asFUNCTION(MaskSetRectInts));
    Method(engine, type, "void SetTiling(float, float)", asFUNCTION(MaskSetTiling));
    Method(engine, type, "void SetTiling(const Vector2& in)", asFUNCTION(MaskSetTilingVector));
}

void RegisterImageBindings(asIScriptEngine* engine) {
    // RegisterHandleType is not used for Image and Video, because RegisterImageMembers already
    // adds the shared object members and the engine refuses a method registered twice.
    AS_CHECK(engine->RegisterObjectType("Image", 0, asOBJ_REF));
    RegisterImageMembers(engine, "Image");
    RegisterCasts<kImageType, kImageName>(engine, "Image", "Image@ opCast()");
}

void RegisterVideoBindings(asIScriptEngine* engine) {
    const char* type = "Video";
    AS_CHECK(engine->RegisterObjectType(type, 0, asOBJ_REF));
    RegisterImageMembers(engine, type);
    Method(engine, type, "uint get_channel() const", asFUNCTION(VideoGetChannel));
    Method(engine, type, "void set_channel(uint)", asFUNCTION(VideoSetChannel));
    RegisterCasts<kVideoType, kVideoName>(engine, type, "Video@ opCast()");
    // Video also needs casts to and from Image, beside those with Object. Going down from Image is
    // checked and may give null; going up is implicit, so a Video handle can be passed where an
    // Image is wanted.
    AS_CHECK(engine->RegisterObjectMethod(
        "Image", "Video@ opCast()", asFUNCTION((DownCast<kVideoType, kVideoName>)), asCALL_CDECL_OBJLAST));
    AS_CHECK(
        engine->RegisterObjectMethod(type, "Image@ opImplCast()", asFUNCTION(UpCast), asCALL_CDECL_OBJLAST));
}

void RegisterTextBindings(asIScriptEngine* engine) {
    const char* type = "Text";
    RegisterHandleType(engine, type);
    Method(engine, type, "string GetText()", asFUNCTION(TextGetText));
    Method(engine, type, "void SetText(const string& in)", asFUNCTION(TextSetText));
    Method(engine, type, "string GetFont()", asFUNCTION(TextGetFont));
    Method(engine, type, "bool SetFont(const string& in)", asFUNCTION(TextSetFont));
    // The script type Text accepts anything that passes as TextBase, system texts included, which
    // is why the font functions sort out the kinds themselves.
    RegisterCasts<kTextType, kTextName>(engine, type, "Text@ opCast()");
}

void RegisterSetBindings(asIScriptEngine* engine) {
    const char* type = "Set";
    RegisterHandleType(engine, type);
    Method(engine, type, "void EnumerateStates(array<string>& inout)", asFUNCTION(SetEnumerateStates));
    Method(engine, type, "void ChangeState(const string& in)", asFUNCTION(SetChangeState));
    Method(engine, type, "uint GetStateCount() const", asFUNCTION(SetStateCount));
    Method(engine, type, "bool HasState(const string& in) const", asFUNCTION(SetHasState));
    RegisterCasts<kSetType, kSetName>(engine, type, "Set@ opCast()");
}

void RegisterButtonBindings(asIScriptEngine* engine) {
    const char* type = "Button";
    RegisterHandleType(engine, type);
    Method(engine, type, "bool get_enabled() const", asFUNCTION(ButtonGetEnabled));
    Method(engine, type, "void set_enabled(bool)", asFUNCTION(ButtonSetEnabled));
    Method(engine, type, "void SetCaption(const string& in)", asFUNCTION(ButtonSetCaption));
    RegisterCasts<kButtonType, kButtonName>(engine, type, "Button@ opCast()");
}

void RegisterSliderBindings(asIScriptEngine* engine) {
    const char* type = "Slider";
    RegisterHandleType(engine, type);
    Method(engine, type, "float get_value() const", asFUNCTION(SliderGetValue));
    Method(engine, type, "void set_value(float)", asFUNCTION(SliderSetValue));
    Method(engine, type, "Vector2 get_range() const", asFUNCTION(SliderGetRange));
    Method(engine, type, "void set_range(const Vector2& in)", asFUNCTION(SliderSetRange));
    RegisterCasts<kSliderType, kSliderName>(engine, type, "Slider@ opCast()");
}

void RegisterScrollCanvasBindings(asIScriptEngine* engine) {
    const char* type = "ScrollCanvas";
    RegisterHandleType(engine, type);
    Method(engine, type, "bool get_relative() const", asFUNCTION(ScrollGetRelative));
    Method(engine, type, "void set_relative(bool)", asFUNCTION(ScrollSetRelative));
    Method(engine, type, "void Scroll(const Vector2& in)", asFUNCTION(ScrollTo));
    Method(engine, type, "void Scroll(float, float)", asFUNCTION(ScrollToXY));
    Method(engine, type, "void ScrollX(float)", asFUNCTION(ScrollX));
    Method(engine, type, "void ScrollY(float)", asFUNCTION(ScrollY));
    Method(engine, type, "Vector2 GetScrollPosition() const", asFUNCTION(ScrollGetPosition));
    Method(engine, type, "Vector2 GetScrollRange() const", asFUNCTION(ScrollRange));
    RegisterCasts<kScrollType, kScrollName>(engine, type, "ScrollCanvas@ opCast()");
}

void RegisterObjectTypeBindings(asIScriptEngine* engine) {
    // Mask comes first because the image methods name it in GetMask, and Image comes before Video
    // because Video adds casts in both directions. Object must already be registered, since each
    // type from Image on adds its cast to it.
    RegisterMaskBindings(engine);
    RegisterImageBindings(engine);
    RegisterVideoBindings(engine);
    RegisterTextBindings(engine);
    RegisterSetBindings(engine);
    RegisterButtonBindings(engine);
    RegisterSliderBindings(engine);
    RegisterScrollCanvasBindings(engine);
}
