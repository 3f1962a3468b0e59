// The source of a choice-list property's choices: lists that only the running system knows
// (script handlers of an event, assets, objects of the scene). The sheet asks the provider to
// fill its choices each time it shows the list; the kind says how the list is shown.
#pragma once

#include <string>

class vylPropDynamicProviderBase {
public:
    enum ProviderKind { kList = 0, kTree = 1, kFileChooser = 2 };

    explicit vylPropDynamicProviderBase(int kind) : kind_(kind) {}
    virtual ~vylPropDynamicProviderBase() = default;
    vylPropDynamicProviderBase(const vylPropDynamicProviderBase&) = delete;
    vylPropDynamicProviderBase& operator=(const vylPropDynamicProviderBase&) = delete;

    // Refills the choices.
    virtual void Populate() = 0;
    // Whether ValueText says anything about a stored value.
    virtual bool HasValueText() const { return false; }
    // A type text shown beside a stored value.
    virtual std::string ValueText(const std::string& choice) const {
        (void)choice;
        return {};
    }
    // Shown while nothing is chosen.
    virtual std::string Placeholder() const { return {}; }
    virtual int Kind() const { return kind_; }
    // The file dialog's filter of a file chooser.
    virtual std::string FileFilter() const { return "*.*"; }

private:
    int kind_;
};
