// The global script functions. Every function that receives an "Object@" releases it before
// it returns; every "Object@" returned is a new handle the script owns.
#include "bindings/ASGlobal.h"

#include <angelscript.h>

#include <cmath>
#include <string>

#include "assets/qrAssetManager.h"
#include "bindings/ASObject.h"
#include "core/ContentPath.h"
#include "core/StringUtils.h"
#include "core/qrDebug.h"
#include "platform/win32/TickCount.h"
#include "script/ASSetup.h"
#include "script/ASVariant.h"
#include "script/vylAngelScriptEngine.h"
#include "story/vylAudio.h"
#include "story/vylAudioManager.h"
#include "story/vylCursorNotifier.h"
#include "story/vylProjectManager.h"
#include "story/vylScene.h"
#include "story/vylStoryHost.h"
#include "story/vylStoryManager.h"
#include "story/vylUserInputNotifier.h"
#include "video/qrVideoPlayer.h"
#include "video/qrVideoPlayerBank.h"

using namespace AngelScript;

namespace {

// Has static storage because scripts read it in place, through the address registered as
// INVALID_INDEX.
const std::uint32_t kInvalidIndex = 0xFFFFFFFFu;

// Releases the script's handle argument on every path.
struct HandleArgument {
    // Takes over the reference that came with the argument and adds none of its own. A null handle
    // is allowed, so functions can make this their first statement and test the handle afterwards.
    explicit HandleArgument(ASObject* handle) : handle(handle) {}
    ~HandleArgument() {
        if (handle) handle->Release();
    }
    // A copy would release the same reference a second time.
    HandleArgument(const HandleArgument&) = delete;
    HandleArgument& operator=(const HandleArgument&) = delete;
    ASObject* handle;
};

// The other Print overloads end here. Without a current script engine the text is dropped.
void PrintText(const std::string& text) {
    if (vylAngelScriptEngine::Current) vylAngelScriptEngine::Current->ReportError(text, false);
}

// Numbers go through ASVariant, so they print in the same form as a script variable holding them.
void PrintInt(const int& value) {
    PrintText(ASVariant(static_cast<float>(value)).GetText());
}
void PrintFloat(const float& value) {
    PrintText(ASVariant(value).GetText());
}
void PrintDouble(const double& value) {
    PrintText(ASVariant(static_cast<float>(value)).GetText());
}
void PrintBool(const bool& value) {
    PrintText(value ? "True" : "False");
}
void PrintVector2(const qrVector2& value) {
    PrintText(ASVariant(value).GetText());
}
void PrintVector3(const qrVector3& value) {
    PrintText(ASVariant(value).GetText());
}
void PrintVector4(const qrVector4& value) {
    PrintText(ASVariant(value).GetText());
}
void PrintVariant(const ASVariant& value) {
    PrintText(value.GetText());
}

// The engine's mouse coordinates, not converted to stage pixels; (0, 0) without a script engine.
qrVector2 GetMousePosition() {
    const vylAngelScriptEngine* engine = vylAngelScriptEngine::Current;
    if (!engine) return {0, 0};
    return {static_cast<float>(engine->GetMouseX()), static_cast<float>(engine->GetMouseY())};
}

vylScene* CurrentScene() {
    const vylStoryManager* story = vylStoryManager::Current();
    return story ? story->GetCurrentScene() : nullptr;
}

// An empty name finds nothing, without a search. Each successful call makes a new wrapper, so two
// calls for one object give the script two handles with separate lifetimes.
ASObject* GetObjectByName(const std::string& name) {
    vylScene* scene = CurrentScene();
    vylObject* object = scene && !name.empty() ? scene->FindObject(name) : nullptr;
    return object ? new ASObject(object) : nullptr;
}

ASObject* GetObjectByUID(std::uint32_t uid) {
    vylScene* scene = CurrentScene();
    // The invalid index has to be caught before the cast below, which would turn it into -1 and
    // search for that.
    if (!scene || uid == kInvalidIndex) return nullptr;
    vylObject* object = scene->FindObjectByUID(static_cast<std::int32_t>(uid));
    return object ? new ASObject(object) : nullptr;
}

// The script waits in RequestInput until the request has been dealt with. The reply starts out
// empty and stays so if nobody fills it in.
std::string UserInputFull(const std::string& prompt, const std::string& defaultText, std::uint32_t maxLength,
                          bool allowEmpty) {
    vylUserInputRequest request;
    request.message = prompt;
    request.defaultText = defaultText;
    request.allowEmpty = allowEmpty;
    request.maxLength = static_cast<int>(maxLength);
    std::string reply;
    // The reader's time at the dialog is not the script's: the deadline moves on by it.
    vylAngelScriptEngine* engine = vylAngelScriptEngine::Current;
    // Tick counts are unsigned 32-bit, so the difference stays right when the counter wraps during
    // the dialog: asked at 0xFFFFFF00 and answered at 0x00000100 is 0x200, or 512 milliseconds. A
    // dialog open for 15000 milliseconds moves a deadline of 30000 to 45000.
    const std::uint32_t asked = GetTickCount();
    vylUserInputNotifier::Instance()->RequestInput(request, &reply);
    if (engine) engine->SetDeadline(engine->GetDeadline() + (GetTickCount() - asked));
    return reply;
}

std::string UserInput(const std::string& prompt) {
    return UserInputFull(prompt, "", 0, false);
}

// The cast also gives null for an asset that is not a vylAudio, so callers treat a missing name
// and a wrong kind of asset alike and return false.
vylAudio* FindAudio(const std::string& name) {
    if (!qrAssetManager::Exists()) return nullptr;
    return dynamic_cast<vylAudio*>(qrAssetManager::Instance()->GetAsset("Audio", name));
}

// Music is always started with the cross-fade flag; the loop flag is added on request. True means
// that the asset was found and handed to the audio manager; the outcome of Play is not looked at.
bool PlayBGMFull(const std::string& name, float volume, float pan, bool loop) {
    vylAudio* audio = FindAudio(name);
    if (!audio) return false;
    const int flags = vylAudioManager::kCrossFade | (loop ? vylAudioManager::kLoop : 0);
    vylAudioManager::Instance()->Play(audio, vylAudioManager::kMusic, volume, pan, flags);
    return true;
}

bool PlayBGM(const std::string& name) {
    return PlayBGMFull(name, 1.0f, 0.0f, true);
}

void StopBGMAfter(float seconds) {
    vylAudioManager::Instance()->StopBGM(seconds);
}

void StopBGM() {
    StopBGMAfter(0.0f);
}

// No flags, so an effect is asked neither to loop nor to cross-fade. It goes to the effects
// channel, the one StopAllSounds stops, which leaves the music alone.
bool PlaySoundFull(const std::string& name, float volume, float pan) {
    vylAudio* audio = FindAudio(name);
    if (!audio) return false;
    vylAudioManager::Instance()->Play(audio, vylAudioManager::kSoundEffects, volume, pan, 0);
    return true;
}

bool PlaySound(const std::string& name) {
    return PlaySoundFull(name, 1.0f, 0.0f);
}

void StopAllSounds() {
    vylAudioManager::Instance()->StopChannel(vylAudioManager::kSoundEffects);
}

// Null for a channel the bank does not have.
qrVideoPlayer* VideoChannel(std::uint32_t channel) {
    // The channel is unsigned, so a script's -1 arrives as 4294967295 and is refused by this one
    // comparison.
    if (channel >= qrVideoPlayerBank::kChannelCount) return nullptr;
    return qrVideoPlayerBank::Instance()->GetChannel(channel);
}

// False for an unknown channel, a path that does not resolve or a failed load. Only the unresolved
// path is logged here.
bool PlayVideoFull(std::uint32_t channel, const std::string& path, float volume, bool loop) {
    qrVideoPlayer* player = VideoChannel(channel);
    if (!player) return false;
    // A script names a content file: it never reaches outside the content folder.
    std::string file;
    // On success the resolved path is in file, and that is what gets loaded. The message shows the
    // path as the script wrote it.
    if (!ResolveContentFile(path, file)) {
        qrDebug::Instance()->Error("Failed to load video: %s", path.c_str());
        return false;
    }
    // Loop and volume are set only once the load has succeeded, so a failed call does not apply
    // the new settings to the channel.
    if (!player->Load(file, true)) return false;
    player->SetLoop(loop);
    player->SetVolume(volume);
    return true;
}

bool PlayVideo(std::uint32_t channel, const std::string& path) {
    return PlayVideoFull(channel, path, 1.0f, true);
}

void StopVideoChannel(std::uint32_t channel) {
    if (qrVideoPlayer* player = VideoChannel(channel)) player->Stop();
}

void StopVideo() {
    qrVideoPlayerBank::Instance()->StopAll(false);
}

// The order matters: the player is tested for null before it is used, and a channel that is not
// playing gives false without a seek.
bool SeekVideo(std::uint32_t channel, double seconds) {
    qrVideoPlayer* player = VideoChannel(channel);
    return player && player->IsPlaying() && player->Seek(seconds);
}

// Points into the project manager, so callers fetch it anew on each call and do not keep it. Null
// without a project, which the erase functions treat as nothing to do.
vylGameMemoryManager* Memory() {
    return vylProjectManager::Exists() ? &vylProjectManager::Instance()->GetGameMemory() : nullptr;
}

// The script gets a reference it can assign through. The handle is released as this function
// returns, possibly the last one to the wrapper, so GetVariable has to give a reference to storage
// that outlives the wrapper.
ASVariant& ObjectVariable(ASObject* object, const std::string& name) {
    HandleArgument argument(object);
    if (!object) {
        ASRaise("_VAR: the object is null");
        // A C++ reference cannot be null, so after raising the error there must still be some
        // variant to return.
        return ASNoVariable();
    }
    return object->GetVariable(name);
}

ASVariant& GlobalVariable(const std::string& name) {
    vylGameMemoryManager* memory = Memory();
    ASVariant* variable = memory ? memory->GetVariable(name, true) : nullptr;
    if (!variable) {
        ASRaise("No game memory");
        return ASNoVariable();
    }
    return *variable;
}

// The handle is taken over before any test, so the early returns release it too. An object with
// UID 0 is reported as having no variables, and the erase functions skip it in the same way.
bool ObjectVariableExists(ASObject* object, const std::string& name) {
    HandleArgument argument(object);
    vylGameMemoryManager* memory = Memory();
    if (!object || !memory || object->GetUID() == 0) return false;
    return memory->GetObjectVariable(static_cast<int>(object->GetUID()), name, false) != nullptr;
}

bool GlobalVariableExists(const std::string& name) {
    vylGameMemoryManager* memory = Memory();
    // Passes false where GlobalVariable passes true. This test must leave memory as it is: a
    // lookup that made the missing variable would answer true for any name.
    return memory && memory->GetVariable(name, false) != nullptr;
}

void EraseObjectVariables() {
    if (vylGameMemoryManager* memory = Memory()) memory->EraseObjectVariables();
}

void EraseAll() {
    if (vylGameMemoryManager* memory = Memory()) memory->Reset();
}

void EraseGlobal(const std::string& name) {
    if (vylGameMemoryManager* memory = Memory()) memory->EraseVariable(name);
}

// The last argument, true, asks for all variables of the object; EraseObjectVariable below makes
// the same call with false and a name.
void EraseObject(ASObject* object) {
    HandleArgument argument(object);
    vylGameMemoryManager* memory = Memory();
    if (object && memory && object->GetUID() != 0)
        memory->EraseObjectVariable(static_cast<int>(object->GetUID()), "", true);
}

// The name is a non-const reference to match the "string& in" of its declaration.
void EraseObjectVariable(ASObject* object, std::string& name) {
    HandleArgument argument(object);
    vylGameMemoryManager* memory = Memory();
    if (object && memory && object->GetUID() != 0)
        memory->EraseObjectVariable(static_cast<int>(object->GetUID()), name, false);
}

// Stage coordinates in, the object's own pixels out. With a null handle, or when the object is no
// longer in the scene, the point comes back as given, without rounding.
qrVector2 ToObject(ASObject* object, float x, float y) {
    HandleArgument argument(object);
    const qrObject* live = object ? object->GetSceneObject() : nullptr;
    if (!live) return {x, y};
    const qrVector2 local = live->SceneToLocal(x, y);
    // Floor, not truncation, keeps pixels equally wide across zero: -0.5 becomes -1, where
    // truncation would make it 0 and count a point just outside the edge as inside.
    return {std::floor(local.x), std::floor(local.y)};
}

// ToObject releases the handle. A HandleArgument here as well would release it twice.
qrVector2 ToObjectVector(ASObject* object, const qrVector2& point) {
    return ToObject(object, point.x, point.y);
}

// WindowToScene takes whole pixels, so the input is truncated first and the scaled result is
// floored. With an 800 by 600 stage at scale 0.5 and no view offset, (-100, 50) becomes (-100 * 2
// + 400, 50 * 2 + 300), which is (200, 400). Without a story application the point is returned
// unchanged.
qrVector2 ToScene(float x, float y) {
    const vylStoryHost* application = vylStoryHost::GetCurrent();
    if (!application) return {x, y};
    const qrVector2 scene = application->WindowToScene(TruncateToPixels(x), TruncateToPixels(y));
    return {std::floor(scene.x), std::floor(scene.y)};
}

qrVector2 ToSceneVector(const qrVector2& point) {
    return ToScene(point.x, point.y);
}

// Showing the cursor again always asks for the arrow, not for the shape it had before it was
// hidden.
void HideCursor(bool hide) {
    vylCursorNotifier::Instance()->Notify(&qrObserver<vylCursorNotifier>::OnCursorChange,
                                          hide ? vylCursorKind::kHidden : vylCursorKind::kArrow);
}

// The declaration is plain text that the compiler cannot check against the function, so parameter
// types, order and return type must be kept matching by hand.
void Register(asIScriptEngine* engine, const char* declaration, const asSFuncPtr& function) {
    AS_CHECK(engine->RegisterGlobalFunction(declaration, function, asCALL_CDECL));
}

} // namespace

// Takes the hue as a fraction of a full turn, from 0 up to but not including 1: exactly 1 gives
// sextant 6 and so grey. q is the largest channel and p the smallest. For hue 0.25, saturation 1,
// lightness 0.5: q is 1, p is 0, t is 1.5, so sextant 1 with f 0.5 gives red 0.5, green 1, blue 0.
qrColor ColorFromHSL(double h, double s, double l) {
    // The two formulas meet at lightness 0.5, where both give 0.5 + 0.5 * s, so there is no step
    // in colour there.
    const double q = l <= 0.5 ? l * (s + 1.0) : l + s - l * s;
    const auto grey = [l] {
        const float v = static_cast<float>(l);
        return qrColor(v, v, v, 1.0f);
    };
    // Black ends here, as its q is 0 and the division by q below would fail. Written as a negation
    // so that a q that is no number is caught as well.
    if (!(q > 0.0)) return grey();
    const double p = 2.0 * l - q;
    const double t = h * 6.0;
    // Kept as a double until the range test below has passed, because converting a double that
    // does not fit an int is undefined.
    const double sextant = std::trunc(t);
    const double f = t - sextant;
    const double d = q * ((q - p) / q);
    // Across a sextant, up climbs from p to q while down falls from q to p.
    const double up = p + d * f;
    const double down = q - d * f;
    // Sextants outside 0..5 are grey, those no int holds (of a hue far out or no number) too.
    if (!(sextant >= 0.0 && sextant <= 5.0)) return grey();
    double r = l, g = l, b = l;
    // Neighbouring cases agree at their border: as f nears 1 in sextant 0, up reaches q and the
    // colour is (q, q, p), which is where sextant 1 starts with down equal to q. Swapping channels
    // in one case would show as a jump in the hue circle.
    switch (static_cast<int>(sextant)) {
    case 0:
        r = q, g = up, b = p;
        break;
    case 1:
        r = down, g = q, b = p;
        break;
    case 2:
        r = p, g = q, b = up;
        break;
    case 3:
        r = p, g = down, b = q;
        break;
    case 4:
        r = up, g = p, b = q;
        break;
    case 5:
        r = q, g = p, b = down;
        break;
    default:
        return grey();
    }
    return qrColor(static_cast<float>(r), static_cast<float>(g), static_cast<float>(b), 1.0f);
}

// The script types named in these declarations (Vector2, Variant, Object, UID, Color and the
// others) must be registered before this runs, since the engine parses each declaration at once
// and refuses unknown types.
void RegisterGlobalBindings(asIScriptEngine* engine) {
    Register(engine, "void Print(const string& in)", asFUNCTION(PrintText));
    Register(engine, "void Print(const int& in)", asFUNCTION(PrintInt));
    Register(engine, "void Print(const float& in)", asFUNCTION(PrintFloat));
    Register(engine, "void Print(const double& in)", asFUNCTION(PrintDouble));
    Register(engine, "void Print(const bool& in)", asFUNCTION(PrintBool));
    Register(engine, "void Print(const Vector2& in)", asFUNCTION(PrintVector2));
    Register(engine, "void Print(const Vector3& in)", asFUNCTION(PrintVector3));
    Register(engine, "void Print(const Vector4& in)", asFUNCTION(PrintVector4));
    Register(engine, "void Print(const Variant& in)", asFUNCTION(PrintVariant));
    Register(engine, "Vector2 GetMousePosition()", asFUNCTION(GetMousePosition));
    Register(engine, "Object@ GetObject(const string &in)", asFUNCTION(GetObjectByName));
    // The script's UID type has to be an unsigned 32-bit integer to match the C++ parameter.
    Register(engine, "Object@ GetObject(UID)", asFUNCTION(GetObjectByUID));
    Register(engine, "string UserInput(const string& in, const string& in, uint, bool)",
             asFUNCTION(UserInputFull));
    Register(engine, "string UserInput(const string& in)", asFUNCTION(UserInput));
    Register(engine, "bool PlayBGM(const string& in, float, float, bool)", asFUNCTION(PlayBGMFull));
    Register(engine, "bool PlayBGM(const string& in)", asFUNCTION(PlayBGM));
    Register(engine, "void StopBGM(float)", asFUNCTION(StopBGMAfter));
    Register(engine, "void StopBGM()", asFUNCTION(StopBGM));
    Register(engine, "bool PlaySound(const string& in, float, float)", asFUNCTION(PlaySoundFull));
    Register(engine, "bool PlaySound(const string& in)", asFUNCTION(PlaySound));
    Register(engine, "void StopAllSounds()", asFUNCTION(StopAllSounds));
    Register(engine, "bool PlayVideo(uint, const string& in, float, bool)", asFUNCTION(PlayVideoFull));
    Register(engine, "bool PlayVideo(uint, const string& in)", asFUNCTION(PlayVideo));
    Register(engine, "void StopVideo(uint)", asFUNCTION(StopVideoChannel));
    Register(engine, "void StopVideo()", asFUNCTION(StopVideo));
    Register(engine, "bool SeekVideo(uint, double)", asFUNCTION(SeekVideo));
    // Overloads that share a script name are told apart by their parameter lists alone, so each
    // needs its own C++ function with an exactly matching signature.
    Register(engine, "Variant& _VAR(Object@ obj, const string& in)", asFUNCTION(ObjectVariable));
    Register(engine, "Variant& _VAR(const string& in)", asFUNCTION(GlobalVariable));
    Register(engine, "bool _VAR_EXISTS(Object@ obj, const string& in)", asFUNCTION(ObjectVariableExists));
    Register(engine, "bool _VAR_EXISTS(const string& in)", asFUNCTION(GlobalVariableExists));
    Register(engine, "void _VAR_ERASE_OBJECTS()", asFUNCTION(EraseObjectVariables));
    Register(engine, "void _VAR_ERASE_ALL()", asFUNCTION(EraseAll));
    Register(engine, "void _VAR_ERASE(const string& in)", asFUNCTION(EraseGlobal));
    Register(engine, "void _VAR_ERASE(Object@ obj)", asFUNCTION(EraseObject));
    Register(engine, "void _VAR_ERASE(Object@ obj, string& in)", asFUNCTION(EraseObjectVariable));
    Register(engine, "Vector2 TransformToObjectCoord(Object@, float, float)", asFUNCTION(ToObject));
    Register(engine, "Vector2 TransformToObjectCoord(Object@, const Vector2& in)",
             asFUNCTION(ToObjectVector));
    Register(engine, "Vector2 TransformToSceneCoord(float, float)", asFUNCTION(ToScene));
    Register(engine, "Vector2 TransformToSceneCoord(const Vector2& in)", asFUNCTION(ToSceneVector));
    AS_CHECK(engine->RegisterEnum("MouseButton"));
    AS_CHECK(engine->RegisterEnumValue("MouseButton", "MB_LEFT", 1));
    AS_CHECK(engine->RegisterEnumValue("MouseButton", "MB_MIDDLE", 2));
    AS_CHECK(engine->RegisterEnumValue("MouseButton", "MB_RIGHT", 3));
    Register(engine, "void HideCursor(bool)", asFUNCTION(HideCursor));
    // The engine keeps this address, not a copy of the value. The cast only satisfies the
    // parameter type; the const in the declaration stops scripts from writing to it.
    AS_CHECK(engine->RegisterGlobalProperty("const uint INVALID_INDEX",
                                            const_cast<std::uint32_t*>(&kInvalidIndex)));
    Register(engine, "Color ColorFromHSL(double, double, double)", asFUNCTION(ColorFromHSL));
}
