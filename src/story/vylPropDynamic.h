// A text property whose value is picked from a list that a provider fills on demand (script
// handlers, assets, scene objects). A clone shares the provider with the property it was
// copied from; the provider goes with the last property that refers to it.
#pragma once

#include <memory>
#include <string>

#include "scene/properties/qrPropString.h"

class qrPropertySheet;
class vylPropDynamicProviderBase;

class vylPropDynamic : public qrPropString {
public:
    vylPropDynamic(std::string label, const std::string& value,
                   std::unique_ptr<vylPropDynamicProviderBase> provider);
    ~vylPropDynamic() override;

    std::unique_ptr<qrProperty> Clone() const override;
    int GetType() const override { return kPropertyDynamic; }

    vylPropDynamicProviderBase* GetProvider() const { return provider_.get(); }

    // A new property in the sheet's current section, holding *target and bound to it.
    static vylPropDynamic* AddTo(qrPropertySheet* sheet, const std::string& label, std::string* target,
                                 std::unique_ptr<vylPropDynamicProviderBase> provider,
                                 qrPropertyChangedCallback callback = nullptr, void* user = nullptr);

protected:
    vylPropDynamic(const vylPropDynamic& other) = default;

private:
    std::shared_ptr<vylPropDynamicProviderBase> provider_;
};
