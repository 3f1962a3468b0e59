// Create-by-key registry: a table from a string key (exact, case-sensitive) to a creator
// function, plus the keys in registration order. Asset types, scene-object types, modifiers
// and traits, actions, conditions and transitions are all created through one of these.
// A creator may be null: the key is then known but creates nothing.
#pragma once

#include <map>
#include <string>
#include <vector>

template <class Base>
class qrFactoryRegistry {
public:
    using Creator = Base* (*)();

    qrFactoryRegistry() = default;
    virtual ~qrFactoryRegistry() = default;

    // False for an empty key, or a known key without `replace`. Every success appends the key
    // to the key list, so a replaced key stands there twice.
    bool Register(const std::string& key, Creator creator, bool replace) {
        if (key.empty()) return false;
        if (!replace && creators_.count(key)) return false;
        creators_[key] = creator;
        keys_.push_back(key);
        return true;
    }

    // A new object owned by the caller, or null for an unknown key or a null creator.
    Base* Create(const std::string& key) const {
        const auto it = creators_.find(key);
        if (it == creators_.end() || !it->second) return nullptr;
        return it->second();
    }

    Base* CreateTyped(std::string key) const { return Create(key); }

    bool IsRegistered(const std::string& key) const { return creators_.count(key) != 0; }
    const std::vector<std::string>& GetKeys() const { return keys_; }

    template <class T>
    bool RegisterType(const std::string& key) {
        return Register(key, &CreateDefault<T>, false);
    }

    template <class T>
    static Base* CreateDefault() {
        return new T();
    }

private:
    std::map<std::string, Creator> creators_;
    std::vector<std::string> keys_;
};
