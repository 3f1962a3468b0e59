// The action "say": one paragraph of the story. The phrase goes into the current scene's
// dialogue text objects and the speaker's name into its name text objects (the agents the
// "ShowDialogue" and "ShowName" traits register), coloured with a cast member's colour; the
// speaker's portrait and actor object may change state, a voice line may play on the voice
// channel, and the paragraph joins the story log. The story then waits for the reader: a
// first click finishes the typing (and silences the voice), a second one dismisses the
// paragraph. The action owns no display object and looks the agents up again whenever it acts,
// since a script may delete them meanwhile.
#pragma once

#include <map>
#include <string>

#include "story/vylActionTexts.h"

class qrObject;
class qrStateObject;
class qrTextBase;
class vylActor;
enum class vylAgentRole;

class vylActDialogue : public vylActionTexts<vylActDialogue> {
public:
    static constexpr const char* kKey = "say";
    static constexpr const char* kDisplayName = "Dialogue / Paragraph";
    static constexpr const char* kDescription = "Display a new paragraph";

    vylActDialogue() : vylActionTexts(2) {}

    void BuildPropertySheet(qrPropertySheet* sheet) override;
    void Sync(vylActionSerializer& s) override;
    void Execute() override;
    // Once the text is fully shown, lets the held skip key pass the paragraph.
    void Update(float dt) override;
    // Finishes the typing first, then dismisses the paragraph.
    void Skip() override;
    // The paragraph again from its beginning.
    void Resume() override;
    bool ApplyPreview(bool editing) override;
    void RevertPreview() override;
    std::string GetCaption() const override;
    void CollectAssets(qrAssetDependencies& dependencies) override;

    const std::string& GetPhrase() const { return phrase_; }
    const std::string& GetSpeaker() const { return speaker_; }
    bool IsVoicePlaying() const { return voicePlaying_; }

private:
    using TextMap = std::map<qrTextBase*, std::string>;

    void CollectTextAgents();
    void SetAgentsVisible(vylAgentRole role, bool visible) const;
    void FindPortraitAndActor();
    std::string GetSpeakerName(const std::string& text) const;
    void SetDialogueText(qrTextBase* text, const std::string& value, bool showAtOnce, bool append) const;
    // The value into every text of the map, revealed from its start (or from the end of what
    // it shows, when appending).
    void ShowInTexts(const TextMap& texts, const std::string& value) const;
    // Nothing to show the paragraph in: the agents are hidden, the error logged, and the
    // action is done.
    void ReportNoTexts();
    bool IsRevealing() const;
    // The speaker's cast entry, or null.
    vylActor* Speaker() const;
    void StopVoice();

    static void OnPhraseChanged(qrProperty* property, void* user);
    static void OnNameChanged(qrProperty* property, void* user);
    static void OnAppendChanged(qrProperty* property, void* user);
    static void OnPortraitChanged(qrProperty* property, void* user);
    static void OnActorStateChanged(qrProperty* property, void* user);

    std::string phrase_;
    std::string speaker_;
    TextMap dialogueTexts_;
    TextMap nameTexts_;
    bool hasDialogueTexts_ = false;
    bool hasNameTexts_ = false;
    qrObject* portrait_ = nullptr;
    qrStateObject* portraitState_ = nullptr;
    std::string portraitActor_;
    std::string portraitStateName_;
    std::int32_t portraitChoice_ = 0;
    std::string savedPortraitState_;
    bool savedPortraitVisible_ = false;
    bool portraitAuto_ = true;
    std::int32_t actorStateChoice_ = 0;
    std::string actorState_;
    std::string savedActorState_;
    qrStateObject* actorStateObject_ = nullptr;
    std::string vocal_;
    float volume_ = 1.0f;
    float balance_ = 0.0f;
    bool voicePlaying_ = false;
    bool previewApplied_ = false;
    bool append_ = false;
    bool newLine_ = true;
};
