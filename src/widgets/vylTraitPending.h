// Stands in for a trait this player cannot run yet: created by its key, it keeps its element
// whole (every attribute and child) and writes it back under the trait's key, so objects that
// carry it lose nothing when they are saved or their page is left and entered again. It does
// nothing to its object, and says so in the log the first time each key is read.
// vylTraitPendingAs<Info> gives it the key, display name and attach-to type of the trait.
#pragma once

#include <memory>
#include <string>

#include "widgets/vylObjectTrait.h"

class vylTraitPending : public vylObjectTrait {
public:
    vylTraitPending();
    ~vylTraitPending() override;

    // A copy of the element (its "Expose" entries included).
    bool Load(qrXML* cursor) override;
    // The kept attributes and children.
    bool Save(qrXML* cursor, int flags) override;

private:
    std::unique_ptr<qrXML> element_;
};

template <class Info>
class vylTraitPendingAs : public vylTraitPending {
public:
    static inline const std::string kKey = Info::kKey;
    static inline const std::string kDisplayName = Info::kDisplayName;

    const std::string& GetTypeKey() const override { return kKey; }
    const std::string& GetDisplayName() const override { return kDisplayName; }
    bool CanAttachTo(qrObject* object) const override { return IsOfType(object, Info::kAttachTo); }
};
