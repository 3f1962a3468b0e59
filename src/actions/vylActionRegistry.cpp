// The action registry singleton.
#include "actions/vylActionRegistry.h"

#include "actions/vylActActorEnter.h"
#include "actions/vylActActorLeave.h"
#include "actions/vylActActorRename.h"
#include "actions/vylActChangeAnimation.h"
#include "actions/vylActChangeBackground.h"
#include "actions/vylActChangeState.h"
#include "actions/vylActConditional.h"
#include "actions/vylActDialogue.h"
#include "actions/vylActExecuteScript.h"
#include "actions/vylActExit.h"
#include "actions/vylActFade.h"
#include "actions/vylActFlip.h"
#include "actions/vylActGoto.h"
#include "actions/vylActGotoLabel.h"
#include "actions/vylActInteractiveMenu.h"
#include "actions/vylActLabel.h"
#include "actions/vylActMirror.h"
#include "actions/vylActMove.h"
#include "actions/vylActMultiTransform.h"
#include "actions/vylActPlayMusic.h"
#include "actions/vylActPlaySound.h"
#include "actions/vylActPlayVideo.h"
#include "actions/vylActPlayVocal.h"
#include "actions/vylActResetCamera.h"
#include "actions/vylActResize.h"
#include "actions/vylActRotate.h"
#include "actions/vylActScale.h"
#include "actions/vylActSeekVideo.h"
#include "actions/vylActSetColor.h"
#include "actions/vylActSetSwitch.h"
#include "actions/vylActSetText.h"
#include "actions/vylActSetVariable.h"
#include "actions/vylActShakeObject.h"
#include "actions/vylActShakeScene.h"
#include "actions/vylActShowAt.h"
#include "actions/vylActShowHide.h"
#include "actions/vylActShowHideLayer.h"
#include "actions/vylActStopMusic.h"
#include "actions/vylActStopSound.h"
#include "actions/vylActStopVideo.h"
#include "actions/vylActStopVocal.h"
#include "actions/vylActTextEntry.h"
#include "actions/vylActThread.h"
#include "actions/vylActTransformCamera.h"
#include "actions/vylActWait.h"

namespace {
// One registry serves the whole program: the first Instance call builds it, and its constructor
// enters the categories and then every action type with its category, colour and a flag. Lookups
// by key then go through FindInfo. Destroy frees it and clears this pointer, so a later Instance
// call builds a complete new one.
vylActionRegistry* gRegistry = nullptr;
}

vylActionRegistry* vylActionRegistry::Instance() {
    // The pointer is assigned only after the constructor has returned. Code run during
    // registration must therefore use the object under construction; calling Instance from there
    // would find null and start building another registry.
    if (!gRegistry) gRegistry = new vylActionRegistry();
    return gRegistry;
}

bool vylActionRegistry::Exists() {
    // Asks without creating, unlike Instance, which suits shutdown code that must not bring the
    // registry back.
    return gRegistry != nullptr;
}

void vylActionRegistry::Destroy() {
    // Deleting null is harmless, so Destroy may be called twice or before first use. Until the
    // next line runs Exists still answers true, and pointers obtained from FindInfo must not be
    // used after this.
    delete gRegistry;
    gRegistry = nullptr;
}

vylActionRegistry::vylActionRegistry() {
    // Indexing by name is enough to create an entry, so the seven categories exist before the
    // first action is registered. The category strings in the calls below must match these names
    // exactly; a misspelt one would not land in the intended category.
    for (const char* category : {"Audio", "Video", "Camera", "Objects", "Scripting", "Story", "Transform"})
        categories_[category];
    // Colours are 0xAARRGGBB: every action but "say" is transparent in the editor's palette.
    RegisterAction<vylActPlayMusic>("Audio", qrColor(0xA3D9FBu), false);
    // Six digits leave the top byte zero: 0xA3D9FB is 0x00A3D9FB, alpha 00, red A3, green D9, blue
    // FB. Audio and video actions share this colour.
    RegisterAction<vylActPlayVocal>("Audio", qrColor(0xA3D9FBu), false);
    RegisterAction<vylActPlaySound>("Audio", qrColor(0xA3D9FBu), false);
    RegisterAction<vylActStopMusic>("Audio", qrColor(0xA3D9FBu), false);
    RegisterAction<vylActStopVocal>("Audio", qrColor(0xA3D9FBu), false);
    RegisterAction<vylActStopSound>("Audio", qrColor(0xA3D9FBu), false);
    RegisterAction<vylActPlayVideo>("Video", qrColor(0xA3D9FBu), false);
    RegisterAction<vylActStopVideo>("Video", qrColor(0xA3D9FBu), false);
    RegisterAction<vylActSeekVideo>("Video", qrColor(0xA3D9FBu), false);
    // The eight digits matter here: the leading FF makes the white opaque, where 0xFFFFFF would
    // have alpha 00.
    RegisterAction<vylActDialogue>("Story", qrColor(0xFFFFFFFFu), false);
    // Within "Story", waits, labels and exits share this colour and the remaining actions after
    // "say" have another, so the colour does not follow from the category and is given on each
    // line.
    RegisterAction<vylActWait>("Story", qrColor(0xBDBDF9u), false);
    RegisterAction<vylActActorEnter>("Story", qrColor(0xD3FBD3u), false);
    RegisterAction<vylActActorLeave>("Story", qrColor(0xD3FBD3u), false);
    RegisterAction<vylActInteractiveMenu>("Story", qrColor(0xD3FBD3u), false);
    RegisterAction<vylActChangeBackground>("Story", qrColor(0xD3FBD3u), false);
    RegisterAction<vylActConditional>("Story", qrColor(0xD3FBD3u), false);
    RegisterAction<vylActGoto>("Story", qrColor(0xD3FBD3u), false);
    RegisterAction<vylActThread>("Story", qrColor(0xD3FBD3u), false);
    RegisterAction<vylActLabel>("Story", qrColor(0xBDBDF9u), false);
    RegisterAction<vylActGotoLabel>("Story", qrColor(0xD3FBD3u), false);
    RegisterAction<vylActExit>("Story", qrColor(0xBDBDF9u), false);
    RegisterAction<vylActActorRename>("Story", qrColor(0xD3FBD3u), false);
    RegisterAction<vylActChangeState>("Objects", qrColor(0xFEE7D4u), false);
    RegisterAction<vylActChangeAnimation>("Objects", qrColor(0xFEE7D4u), false);
    RegisterAction<vylActSetText>("Objects", qrColor(0xFEE7D4u), false);
    // The one registration that passes true as its last argument; keep it when reordering or
    // copying these lines.
    RegisterAction<vylActShowAt>("Objects", qrColor(0xFEE7D4u), true);
    RegisterAction<vylActFade>("Objects", qrColor(0xFEE7D4u), false);
    RegisterAction<vylActSetColor>("Objects", qrColor(0xFEE7D4u), false);
    RegisterAction<vylActShakeObject>("Objects", qrColor(0xFEE7D4u), false);
    RegisterAction<vylActShowHide>("Objects", qrColor(0xFEE7D4u), false);
    RegisterAction<vylActShowHideLayer>("Objects", qrColor(0xFEE7D4u), false);
    RegisterAction<vylActTransformCamera>("Camera", qrColor(0xA0A0A0u), false);
    RegisterAction<vylActResetCamera>("Camera", qrColor(0xA0A0A0u), false);
    RegisterAction<vylActShakeScene>("Camera", qrColor(0xA0A0A0u), false);
    // "Transform" repeats the colour of "Objects", so the two groups differ by category name and
    // not by colour.
    RegisterAction<vylActMultiTransform>("Transform", qrColor(0xFEE7D4u), false);
    RegisterAction<vylActMove>("Transform", qrColor(0xFEE7D4u), false);
    RegisterAction<vylActRotate>("Transform", qrColor(0xFEE7D4u), false);
    RegisterAction<vylActScale>("Transform", qrColor(0xFEE7D4u), false);
    RegisterAction<vylActResize>("Transform", qrColor(0xFEE7D4u), false);
    RegisterAction<vylActMirror>("Transform", qrColor(0xFEE7D4u), false);
    RegisterAction<vylActFlip>("Transform", qrColor(0xFEE7D4u), false);
    RegisterAction<vylActSetVariable>("Scripting", qrColor(0xFAB8E5u), false);
    RegisterAction<vylActSetSwitch>("Scripting", qrColor(0xFAB8E5u), false);
    RegisterAction<vylActTextEntry>("Scripting", qrColor(0xFAB8E5u), false);
    // A new action needs its header included above and a registration in this constructor, under
    // one of the category names entered at its start.
    RegisterAction<vylActExecuteScript>("Scripting", qrColor(0xFAB8E5u), false);
}

const vylActionInfo* vylActionRegistry::FindInfo(const std::string& key) const {
    // Uses find and not indexing, so asking for an unknown key adds no empty entry and the method
    // can stay const.
    const auto it = info_.find(key);
    // An unknown key gives null, which the caller has to check. Otherwise the pointer leads into
    // info_ itself, so it belongs to the registry and must not be deleted.
    return it == info_.end() ? nullptr : &it->second;
}
