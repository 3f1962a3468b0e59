// The story's 45 actions, each in its editor category with its editor colour, registered in the
// order the editor lists them.
#include "actions/RegisterStoryActions.h"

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

#include "story/vylActLabel.h"
#include "story/vylActionRegistry.h"

// Fills the caller's registry with one call per action class, straight through with no branch or
// result check. The template argument picks the class, so a new action needs its header included
// above as well as a line here. Where that line goes matters, since the sequence of calls is the
// sequence the editor shows; moving a line moves the action in the list. Category names are plain
// string literals repeated on every call, so the compiler does not catch a misspelt one.
void RegisterStoryActions(vylActionRegistry& registry) {
    // Colours are 0xAARRGGBB: every action but "say" is transparent in the editor's palette.
    registry.RegisterAction<vylActPlayMusic>("Audio", qrColor(0xA3D9FBu), false);
    // The palest blue of the palette: 0xA3D9FB has a top byte of 0, then red 163, green 217 and
    // blue 251.
    registry.RegisterAction<vylActPlayVocal>("Audio", qrColor(0xA3D9FBu), false);
    registry.RegisterAction<vylActPlaySound>("Audio", qrColor(0xA3D9FBu), false);
    registry.RegisterAction<vylActStopMusic>("Audio", qrColor(0xA3D9FBu), false);
    registry.RegisterAction<vylActStopVocal>("Audio", qrColor(0xA3D9FBu), false);
    registry.RegisterAction<vylActStopSound>("Audio", qrColor(0xA3D9FBu), false);
    // Video is a category of its own but shares the Audio blue, so a colour alone does not tell
    // which category an action belongs to.
    registry.RegisterAction<vylActPlayVideo>("Video", qrColor(0xA3D9FBu), false);
    registry.RegisterAction<vylActStopVideo>("Video", qrColor(0xA3D9FBu), false);
    registry.RegisterAction<vylActSeekVideo>("Video", qrColor(0xA3D9FBu), false);
    // The one colour here written with all eight digits: its top byte 0xFF gives alpha 255, over
    // white. Shortened to 0xFFFFFF it would still be white but with alpha 0, like the others.
    registry.RegisterAction<vylActDialogue>("Story", qrColor(0xFFFFFFFFu), false);
    // Story mixes colours within one category: the wait, the label and the exit take this lavender
    // (189, 189, 249), the dialogue is white and the rest are pale green.
    registry.RegisterAction<vylActWait>("Story", qrColor(0xBDBDF9u), false);
    registry.RegisterAction<vylActActorEnter>("Story", qrColor(0xD3FBD3u), false);
    registry.RegisterAction<vylActActorLeave>("Story", qrColor(0xD3FBD3u), false);
    registry.RegisterAction<vylActInteractiveMenu>("Story", qrColor(0xD3FBD3u), false);
    registry.RegisterAction<vylActChangeBackground>("Story", qrColor(0xD3FBD3u), false);
    registry.RegisterAction<vylActConditional>("Story", qrColor(0xD3FBD3u), false);
    registry.RegisterAction<vylActGoto>("Story", qrColor(0xD3FBD3u), false);
    registry.RegisterAction<vylActThread>("Story", qrColor(0xD3FBD3u), false);
    // The label's class comes from the story folder's header, not from the actions folder like the
    // others, but it is registered in the same way.
    registry.RegisterAction<vylActLabel>("Story", qrColor(0xBDBDF9u), false);
    registry.RegisterAction<vylActGotoLabel>("Story", qrColor(0xD3FBD3u), false);
    registry.RegisterAction<vylActExit>("Story", qrColor(0xBDBDF9u), false);
    registry.RegisterAction<vylActActorRename>("Story", qrColor(0xD3FBD3u), false);
    // From here to the layer action, one peach colour (254, 231, 212) serves the whole category.
    registry.RegisterAction<vylActChangeState>("Objects", qrColor(0xFEE7D4u), false);
    registry.RegisterAction<vylActChangeAnimation>("Objects", qrColor(0xFEE7D4u), false);
    registry.RegisterAction<vylActSetText>("Objects", qrColor(0xFEE7D4u), false);
    // The only call that passes true as its last argument; the other 44 pass false, so keep the
    // difference when copying or reordering these lines.
    registry.RegisterAction<vylActShowAt>("Objects", qrColor(0xFEE7D4u), true);
    registry.RegisterAction<vylActFade>("Objects", qrColor(0xFEE7D4u), false);
    registry.RegisterAction<vylActSetColor>("Objects", qrColor(0xFEE7D4u), false);
    registry.RegisterAction<vylActShakeObject>("Objects", qrColor(0xFEE7D4u), false);
    registry.RegisterAction<vylActShowHide>("Objects", qrColor(0xFEE7D4u), false);
    registry.RegisterAction<vylActShowHideLayer>("Objects", qrColor(0xFEE7D4u), false);
    // Equal channels, 0xA0 or 160 each, make the camera actions a neutral grey.
    registry.RegisterAction<vylActTransformCamera>("Camera", qrColor(0xA0A0A0u), false);
    registry.RegisterAction<vylActResetCamera>("Camera", qrColor(0xA0A0A0u), false);
    registry.RegisterAction<vylActShakeScene>("Camera", qrColor(0xA0A0A0u), false);
    // Transform reuses the peach of Objects, so recolouring one category leaves the other behind
    // unless both sets of lines change.
    registry.RegisterAction<vylActMultiTransform>("Transform", qrColor(0xFEE7D4u), false);
    registry.RegisterAction<vylActMove>("Transform", qrColor(0xFEE7D4u), false);
    registry.RegisterAction<vylActRotate>("Transform", qrColor(0xFEE7D4u), false);
    registry.RegisterAction<vylActScale>("Transform", qrColor(0xFEE7D4u), false);
    registry.RegisterAction<vylActResize>("Transform", qrColor(0xFEE7D4u), false);
    registry.RegisterAction<vylActMirror>("Transform", qrColor(0xFEE7D4u), false);
    registry.RegisterAction<vylActFlip>("Transform", qrColor(0xFEE7D4u), false);
    // The last four share a pink (250, 184, 229) found in no other category.
    registry.RegisterAction<vylActSetVariable>("Scripting", qrColor(0xFAB8E5u), false);
    registry.RegisterAction<vylActSetSwitch>("Scripting", qrColor(0xFAB8E5u), false);
    registry.RegisterAction<vylActTextEntry>("Scripting", qrColor(0xFAB8E5u), false);
    registry.RegisterAction<vylActExecuteScript>("Scripting", qrColor(0xFAB8E5u), false);
}
