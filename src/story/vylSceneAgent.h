// One object that shows a part of the story on the current scene: the dialogue text, the
// speaker's name or the portrait. The agent traits register their objects with the scene.
#pragma once

class qrObject;

// What the agent shows.
enum class vylAgentRole { kDialogue = 1, kSpeakerName = 2, kPortrait = 3 };

struct vylSceneAgent {
    vylAgentRole role{};
    qrObject* object = nullptr; // not owned
};
