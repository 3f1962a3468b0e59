// The canvas set ("CanvasSet"): a canvas whose objects come from named visual states. An
// animated switch freezes the old state into a fading copy of the canvas drawn over the new one.
#pragma once

#include <string>

#include "scene/objects/qrContainerImage.h"
#include "scene/objects/qrStateObject.h"

class qrImageSet : public qrContainerImage, public qrStateObject {
public:
    explicit qrImageSet(qrObject* parent = nullptr, std::string name = {})
        : qrContainerImage(parent, std::move(name)) {}

    bool IsA(std::string_view type) const override {
        return type == "CanvasSet" || qrStateObject::IsA(type) || qrContainerImage::IsA(type);
    }
    const char* GetTypeName() const override { return "CanvasSet"; }

    bool Load(qrXML* cursor) override;
    bool Save(qrXML* cursor, int flags) override;
    void ApplyState(qrXML* state, bool animate) override;
    void BuildPropertySheet(qrPropertySheet* sheet) override;
    // The assets of every state, shown or not, and nothing else.
    void CollectAssets(qrAssetDependencies& assets) override { qrStateObject::CollectAssets(assets); }

    // Seconds of the cross-fade for a transition choice.
    static float FadeTime(qrStateTransition transition);
};
