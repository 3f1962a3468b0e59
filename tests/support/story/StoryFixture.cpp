// Stories played without a window, on the offscreen device.
#include "StoryFixture.h"
#include "StoryActions.h"

#include "app/qrEngineObjectTypes.h"
#include "assets/qrAssetManager.h"
#include "audio/qrAudioDeviceRegistry.h"
#include "core/qrXML.h"
#include "input/qrInputManager.h"
#include "scene/qrObjectTypeRegistry.h"
#include "story/vylChapter.h"
#include "story/vylObject.h"
#include "story/vylPage.h"
#include "story/vylPlayMode.h"
#include "story/vylPlayerSettings.h"
#include "story/vylProjectManager.h"
#include "story/vylScene.h"
#include "widgets/vylTraitRegistry.h"

namespace test {

// Plays a story from text with a bare stage and player instead of the application. Read loads the
// project and the structure, Start enters the first page, and Frame moves the stage and the player
// on; entering a page rebuilds the stage through OnPageEntered. NoteAction leaves its id in a
// static list that TakeNotes empties, which is how a test sees the order in which actions ran.
// Read must come before Start.
bool NoteAction::Load(qrXML* cursor) {
    if (!cursor) return false;
    id = cursor->ReadString("id", "");
    return true;
}

bool NoteAction::Save(qrXML* cursor) {
    if (!cursor) return false;
    cursor->WriteString("id", id);
    return true;
}

void NoteAction::Execute() {
    // The list outlives the action, so a note can be read after its page is gone.
    Notes().push_back(id);
    SetDone(true);
}

std::vector<std::string>& NoteAction::Notes() {
    static std::vector<std::string> notes;
    return notes;
}

StoryFixture::StoryFixture() {
    EXPECT_TRUE(device.Ok());
    // The type registry outlasts a fixture, so the engine's types are added just for the first one
    // that finds them missing.
    if (!qrObjectTypeRegistry::IsRegistered("Group")) RegisterEngineObjectTypes();
    RegisterTransformTraits();
    RegisterStoryTraits();
    StoryActions()->RegisterAction<NoteAction>("Story", qrColor(), true);
    NoteAction::Notes().clear();
    stage.SetSize(qrVector2{800, 600});
    player = std::make_unique<vylStoryPlayer>(story);
    player->AddObserver(this);
}

StoryFixture::~StoryFixture() {
    player->RemoveObserver(this);
    // The player was made over `story`, so it goes before the story is reset; the stage's children
    // and the singletons follow, and the members are destroyed after this body.
    player.reset();
    story.Reset();
    stage.RemoveAllChildren(true);
    vylPlayMode = false;
    qrAudioDeviceRegistry::Destroy();
    qrAssetManager::Destroy();
    qrInputManager::Destroy();
}

void StoryFixture::Read(const std::string& text, const std::string& settings) {
    qrXML project;
    // `settings` is pasted in as raw attributes, so it must be in name="value" form; when empty,
    // just the canvas size is set.
    EXPECT_TRUE(project.Parse(
        "<Project type=\"Vyloria Visual Novel\" name=\"Test\"><Settings canvas-size=\"800,600\" " + settings +
        "/></Project>"));
    EXPECT_TRUE(vylProjectManager::Instance()->Load(&project));
    player->ApplySettings(vylProjectManager::Instance()->GetPlayerSettings());
    qrXML xml;
    ASSERT_TRUE(xml.Parse(text)) << xml.GetError();
    story.ReadStructure(&xml);
}

void StoryFixture::Start() {
    // A story without chapters gives null here and fails the assertion below instead of being
    // dereferenced.
    vylPage* first = story.GetChapter(0) ? story.GetChapter(0)->GetPage(0) : nullptr;
    ASSERT_NE(first, nullptr);
    player->StartStory(first);
    story.BuildCurrentStage(&stage);
}

void StoryFixture::Frame(float dt) {
    // The stage gets time scaled by the player's speed and the player gets it unscaled: at speed
    // 2, a dt of 0.02 moves the stage by 0.04 and is passed to the player as 0.02.
    stage.Update(dt * player->GetSpeed());
    player->Update(dt);
    player->Validate();
}

void StoryFixture::Frames(int count, float dt) {
    for (int i = 0; i < count; ++i)
        Frame(dt);
}

void StoryFixture::Click() {
    // Both events are dispatched at once, with no frame between them.
    qrInputManager::Instance()->DispatchEvent(2, 0, 0);
    qrInputManager::Instance()->DispatchEvent(3, 0, 0);
}

void StoryFixture::KeyDown(int key) {
    qrInputManager::Instance()->DispatchEvent(0, key, 0);
}

void StoryFixture::KeyUp(int key) {
    qrInputManager::Instance()->DispatchEvent(1, key, 0);
}

void StoryFixture::OnPageEntered(vylPage*) {
    story.BuildCurrentStage(&stage);
}

qrObject* StoryFixture::Live(const std::string& name) const {
    const vylScene* scene = story.GetCurrentScene();
    // Null covers three cases: no current scene, no object of that name, or an object whose live
    // instance does not exist.
    const vylObject* object = scene ? scene->FindObject(name) : nullptr;
    return object ? object->GetInstance() : nullptr;
}

vylAction* StoryFixture::Current() const {
    vylActionRunner* runner = player->GetActionRunner();
    return runner ? runner->GetCurrentAction() : nullptr;
}

std::vector<std::string> StoryFixture::TakeNotes() {
    // Copied before the list is emptied, so a second call straight after returns nothing.
    std::vector<std::string> notes = NoteAction::Notes();
    NoteAction::Notes().clear();
    return notes;
}

} // namespace test
