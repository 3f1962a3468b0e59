// The step between an action class and its base that answers GetKey, GetDisplayName and
// GetDescription from the class's own constants kKey, kDisplayName and kDescription: a class
// without one of them does not compile. An action is declared as
//   class vylActMove : public vylActionTexts<vylActMove, vylActTransform> { ... };
// and its constructors hand their arguments to the base through vylActionTexts(...).
#pragma once

#include <string>
#include <string_view>

#include "story/vylAction.h"

template <class Derived, class Base = vylAction>
class vylActionTexts : public Base {
public:
    using Base::Base;

    std::string GetKey() const override {
        static_assert(OwnsTexts(), "an action class declares its own kKey, kDisplayName and kDescription");
        return Derived::kKey;
    }
    std::string GetDisplayName() const override { return Derived::kDisplayName; }
    std::string GetDescription() const override { return Derived::kDescription; }

private:
    // An action made from another action ("playvocal" from "playsnd") would otherwise answer
    // with its base's texts.
    static constexpr bool OwnsTexts() {
        if constexpr (requires { Base::kKey; }) {
            using Text = std::string_view;
            return Text(Derived::kKey) != Text(Base::kKey) &&
                   Text(Derived::kDisplayName) != Text(Base::kDisplayName) &&
                   Text(Derived::kDescription) != Text(Base::kDescription);
        }
        return true;
    }
};
