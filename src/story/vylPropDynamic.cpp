// Choice-list properties: construction, clones sharing the provider, adding to a sheet.
#include "story/vylPropDynamic.h"

#include "scene/properties/qrPropertyBind.h"
#include "scene/properties/qrPropertySheet.h"
#include "story/vylPropDynamicProviderBase.h"

// Builds a text property backed by a provider of choices and puts such properties into a sheet,
// bound to a string. The constructor turns the unique_ptr it receives into a shared_ptr, which
// lets the defaulted copy behind Clone share one provider between copies.
vylPropDynamic::vylPropDynamic(std::string label, const std::string& value,
                               std::unique_ptr<vylPropDynamicProviderBase> provider)
    : qrPropString(std::move(label)), provider_(std::move(provider)) {
    StoreText(value);
}

vylPropDynamic::~vylPropDynamic() = default;

std::unique_ptr<qrProperty> vylPropDynamic::Clone() const {
    // The copy constructor is protected, so std::make_unique could not reach it.
    return std::unique_ptr<qrProperty>(new vylPropDynamic(*this));
}

vylPropDynamic* vylPropDynamic::AddTo(qrPropertySheet* sheet, const std::string& label, std::string* target,
                                      std::unique_ptr<vylPropDynamicProviderBase> provider,
                                      qrPropertyChangedCallback callback, void* user) {
    // The provider was passed by value, so it is destroyed on this return as well.
    if (!sheet) return nullptr;
    auto property =
        std::make_unique<vylPropDynamic>(label, target ? *target : std::string(), std::move(provider));
    // Binding has to come before the std::move below, which leaves the local pointer empty. A null
    // target gives an unbound property with empty text.
    if (target)
        property->SetBinding(
            std::make_unique<qrPropertyBind<std::string>>(property.get(), target, callback, user));
    return static_cast<vylPropDynamic*>(sheet->AddProperty(std::move(property)));
}
