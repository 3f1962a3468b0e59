// A choice-list provider that keeps its choices as {label, value} pairs in the order added;
// the providers of concrete lists derive from it and fill it in Populate. The three flags
// belong to the editing aids, which set and read them.
#pragma once

#include <array>
#include <list>
#include <string>
#include <utility>

#include "story/vylPropDynamicProviderBase.h"

template <class T>
class vylPropDynamicProvider : public vylPropDynamicProviderBase {
public:
    struct Choice {
        std::string label;
        T value;
    };

    explicit vylPropDynamicProvider(int kind) : vylPropDynamicProviderBase(kind) {}

    void AddChoice(const std::string& label, T value) { choices_.push_back(Choice{label, std::move(value)}); }
    void ClearChoices() { choices_.clear(); }
    const std::list<Choice>& GetChoices() const { return choices_; }

    bool GetFlag(unsigned index) const { return index < flags_.size() && flags_[index]; }
    void SetFlag(unsigned index, bool value) {
        if (index < flags_.size()) flags_[index] = value;
    }

private:
    std::array<bool, 3> flags_{};
    std::list<Choice> choices_;
};
