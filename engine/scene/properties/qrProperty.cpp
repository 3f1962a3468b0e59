// Common fields and the base conversions of properties; leans on the binding and the sheet.
#include "scene/properties/qrProperty.h"

#include <utility>

#include "scene/properties/qrPropertyBind.h"
#include "scene/properties/qrPropertySheet.h"

// Holds what the property classes share: the fields, conversions that do nothing until a subclass
// overrides them, and the path by which a stored value reaches its bound field, with the sheet
// deciding whether callbacks may run.
qrProperty::qrProperty(std::string label) : label_(std::move(label)) {}

qrProperty::qrProperty(const qrProperty& other)
    : label_(other.label_), callback_(other.callback_), user_(other.user_), readOnly_(other.readOnly_),
      visible_(other.visible_), sameRow_(other.sameRow_), labelColor_(other.labelColor_),
      sheet_(other.sheet_), panelFlag_(other.panelFlag_) {
    // A binding points back at the property it reads, so it cannot be shared: the clone keeps the
    // field and the callback but takes its value from this copy.
    if (other.binding_) binding_ = other.binding_->CloneFor(this);
}

qrProperty::~qrProperty() = default;

void qrProperty::SetString(const std::string& text) {
    (void)text;
}

void qrProperty::SetBool(bool value) {
    (void)value;
}

void qrProperty::SetFloat(float value) {
    (void)value;
}

void qrProperty::SetInt(int value) {
    (void)value;
}

float qrProperty::GetFloat() const {
    return 0.0f;
}

int qrProperty::GetInt() const {
    return 0;
}

bool qrProperty::GetBool() const {
    return false;
}

std::string qrProperty::GetString() const {
    return std::string();
}

void qrProperty::SetBinding(std::unique_ptr<qrPropertyBindBase> binding) {
    binding_ = std::move(binding);
}

bool qrProperty::ShouldNotify() const {
    // A property without a sheet has nothing to suppress its callbacks, so it notifies.
    return !sheet_ || !sheet_->NotificationsSuppressed();
}

void qrProperty::UpdateTarget() {
    if (binding_) binding_->UpdateTarget(ShouldNotify());
}
