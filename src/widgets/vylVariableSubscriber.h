// The trait ("varsub") that keeps a story text in step with one game variable it shows: when
// the variable changes, or goes (erased, memory reset or loaded), the text is marked for a
// refresh in its next frame, which substitutes the variables anew and attaches new
// subscribers. Attached only by code while a story plays; never created from XML.
#pragma once

#include <string>

#include "scene/modifiers/qrObjectModifier.h"
#include "script/ASVariant.h"

class qrObject;
class vylDynamicTextBase;

class vylVariableSubscriber : public qrObjectModifier, public qrObserver<ASVariant> {
public:
    static inline const std::string kKey = "varsub";
    static inline const std::string kDisplayName = "Variable subscriber";

    // Watches the variable (null watches nothing).
    explicit vylVariableSubscriber(ASVariant* variable);
    ~vylVariableSubscriber() override;

    // Never finishes.
    bool Update(float dt, qrObject* target) override;
    const std::string& GetTypeKey() const override { return kKey; }
    const std::string& GetDisplayName() const override { return kDisplayName; }
    // The target when it is one of the story's texts.
    void OnAttach(qrObject* target, bool restoring) override;
    // Stops watching.
    void OnDetach(qrObject* target) override;
    // Suits text objects.
    bool CanAttachTo(qrObject* object) const;

    void OnVariableChanged(ASVariant* variable) override;
    // The variable is gone: forgotten, and the text refreshes (and subscribes anew).
    void OnVariableDestroyed(ASVariant* variable) override;

    ASVariant* GetVariable() const { return variable_; }
    vylDynamicTextBase* GetText() const { return text_; }

private:
    void StopWatching();

    ASVariant* variable_ = nullptr;
    vylDynamicTextBase* text_ = nullptr;
};

// While a story plays, a new subscriber to the variable joins the text object's modifiers.
// Nothing for null.
void AttachVariableSubscriber(ASVariant* variable, qrObject* textObject);
