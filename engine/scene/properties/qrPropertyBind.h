// The link between a property and the owner's field it edits. UpdateProperty loads the field
// into the property; UpdateTarget stores the property's value into the field and calls the
// owner's change callback when asked to. Integer fields are 32 bits wide on every platform,
// as the saved forms of the settings they hold are.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

#include "scene/properties/qrProperty.h"

class qrPropertyBindBase {
public:
    virtual ~qrPropertyBindBase() = default;
    virtual void UpdateProperty() = 0;
    virtual void UpdateTarget(bool notify) = 0;
    // The same field, callback and user value, bound to another property (which takes it).
    virtual std::unique_ptr<qrPropertyBindBase> CloneFor(qrProperty* property) const = 0;
};

template <class T>
class qrPropertyBind final : public qrPropertyBindBase {
    static_assert(std::is_same_v<T, float> || std::is_same_v<T, std::int32_t> || std::is_same_v<T, bool> ||
                      std::is_same_v<T, std::string>,
                  "properties bind float, 32-bit integer, bool and text fields");

public:
    qrPropertyBind(qrProperty* property, T* target, qrPropertyChangedCallback callback, void* user)
        : property_(property), callback_(callback), user_(user), target_(target) {}

    void UpdateProperty() override {
        if (!target_) return;
        if constexpr (std::is_same_v<T, float>)
            property_->SetFloat(*target_);
        else if constexpr (std::is_same_v<T, std::int32_t>)
            property_->SetInt(*target_);
        else if constexpr (std::is_same_v<T, bool>)
            property_->SetBool(*target_);
        else
            property_->SetString(*target_);
    }

    void UpdateTarget(bool notify) override {
        if (target_) {
            if constexpr (std::is_same_v<T, float>)
                *target_ = property_->GetFloat();
            else if constexpr (std::is_same_v<T, std::int32_t>)
                *target_ = property_->GetInt();
            else if constexpr (std::is_same_v<T, bool>)
                *target_ = property_->GetBool();
            else
                *target_ = property_->GetString();
        }
        if (notify && callback_) callback_(property_, user_);
    }

    std::unique_ptr<qrPropertyBindBase> CloneFor(qrProperty* property) const override {
        return std::make_unique<qrPropertyBind<T>>(property, target_, callback_, user_);
    }

    qrProperty* GetProperty() const { return property_; }
    qrPropertyChangedCallback GetCallback() const { return callback_; }
    void* GetUserData() const { return user_; }
    T* GetTarget() const { return target_; }

private:
    qrProperty* property_;
    qrPropertyChangedCallback callback_;
    void* user_;
    T* target_;
};
