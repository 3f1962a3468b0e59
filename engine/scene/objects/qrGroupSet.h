// The set ("Set"): a smart canvas whose content comes from named visual states. The current
// state's objects live in a container of their own (the set's child queries answer from it);
// the set's own list holds objects declared directly inside it and the fading copies an
// animated switch leaves behind.
#pragma once

#include <string>

#include "scene/objects/qrActiveContainer.h"
#include "scene/objects/qrStateObject.h"

class qrContainer;

class qrGroupSet : public qrActiveContainer, public qrStateObject {
public:
    explicit qrGroupSet(qrObject* parent = nullptr, std::string name = {});
    ~qrGroupSet() override;

    bool IsA(std::string_view type) const override {
        return type == "Set" || qrStateObject::IsA(type) || qrActiveContainer::IsA(type);
    }
    const char* GetTypeName() const override { return "Set"; }

    bool Load(qrXML* cursor) override;
    bool Save(qrXML* cursor, int flags) override;
    void ApplyState(qrXML* state, bool animate) override;
    // The current state's objects, then the own children (the fading copy among them).
    void DrawSelf() override;
    void Update(float dt) override;
    void OnResized(const qrVector2& size) override;
    void RecreateDeviceResources() override;
    void MoveChildrenToCanvas(qrContainerImage* canvas) override;
    void BuildPropertySheet(qrPropertySheet* sheet) override;
    // The assets of every state, shown or not, and nothing else.
    void CollectAssets(qrAssetDependencies& assets) override { qrStateObject::CollectAssets(assets); }

    const std::vector<qrObject*>& GetChildren() const override;

    qrContainer* GetCurrentStateContainer() const { return currentState_; }

private:
    qrContainer* NewStateContainer();

    qrContainer* currentState_ = nullptr;
    // Set while the object part is written or read, so child queries answer from the own list.
    bool ownChildren_ = false;
};
