// The one shape of the story's create-by-key registries (actions, conditions, page transitions
// and traits): a process-wide singleton, keys registered with their creators in order, and
// Create, which hands each new object to the caller. A registry is declared as
//   class vylConditionRegistry : public vylRegistry<vylConditionRegistry, vylCondition> { ... };
// with a private constructor that registers its types, and qrSingleton<itself> as a friend.
// Leans on the engine's singleton and create-by-key table.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/qrFactoryRegistry.h"
#include "core/qrSingleton.h"

template <class Derived, class Base>
class vylRegistry : public qrSingleton<Derived> {
public:
    using Table = qrFactoryRegistry<Base>;
    using Creator = typename Table::Creator;

    vylRegistry(const vylRegistry&) = delete;
    vylRegistry& operator=(const vylRegistry&) = delete;

    // A new object, or null for a key never registered or registered without a creator.
    std::unique_ptr<Base> Create(const std::string& key) const {
        return std::unique_ptr<Base>(table_.Create(key));
    }

    // False for an empty key, or a known key without `replace`; every success appends the key
    // to the key list.
    bool Register(const std::string& key, Creator creator, bool replace) {
        return table_.Register(key, creator, replace);
    }
    template <class T>
    bool RegisterType(const std::string& key) {
        return table_.template RegisterType<T>(key);
    }

    bool IsRegistered(const std::string& key) const { return table_.IsRegistered(key); }
    const std::vector<std::string>& GetKeys() const { return table_.GetKeys(); }

protected:
    vylRegistry() = default;
    ~vylRegistry() = default;

private:
    Table table_;
};
