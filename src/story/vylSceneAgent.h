// One object that shows a part of the story on the current scene: the dialogue text, the
// speaker's name or the portrait. The agent traits register their objects with the scene.
#pragma once

class qrObject;

struct vylSceneAgent {
    enum Role { kDialogue = 1, kSpeakerName = 2, kPortrait = 3 };

    int role = 0;
    qrObject* object = nullptr; // not owned
};
