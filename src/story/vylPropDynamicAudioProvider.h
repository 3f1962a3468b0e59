// The choices of a sound property: "(None)", then the audio assets by folder, sorted, without
// the music, effects or voice that the class mask leaves out (1 effects, 2 music, 4 voice;
// assets of another class or of none always stay; a mask of 0 keeps them all).
#pragma once

#include <string>

#include "story/vylPropDynamicTreeProvider.h"

class vylPropDynamicAudioProvider : public vylPropDynamicTreeProvider {
public:
    enum ClassBit { kEffect = 1, kMusic = 2, kVoice = 4 };

    explicit vylPropDynamicAudioProvider(int classMask) : classMask_(classMask) {}

    void Populate() override;
    bool HasValueText() const override { return true; }
    std::string ValueText(const std::string& choice) const override {
        (void)choice;
        return "Audio";
    }

    int GetClassMask() const { return classMask_; }

private:
    int classMask_;
};
