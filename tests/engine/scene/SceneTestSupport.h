// Helpers of the scene-graph tests: loading an object from XML text and saving it; and probes,
// an object that reports its updates, deletions and layout calls, and a modifier whose
// behaviour each test sets (what it does per update, when it finishes), both writing into one
// shared event log.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/qrXML.h"
#include "scene/modifiers/qrObjectModifier.h"
#include "scene/qrObject.h"

namespace scenetest {

// Parses `text` (a parse error fails the test) and loads it into `object`.
inline bool Load(qrObject& object, const std::string& text) {
    qrXML xml;
    EXPECT_TRUE(xml.Parse(text)) << xml.GetError();
    return object.Load(&xml);
}

// The object saved onto an element named by its type.
inline qrXML Save(qrObject& object, int flags = 0) {
    qrXML xml(object.GetTypeName());
    object.Save(&xml, flags);
    return xml;
}

inline std::vector<std::string>& Events() {
    static std::vector<std::string> events;
    return events;
}

class Probe : public qrObject {
public:
    explicit Probe(std::string name = {}, qrObject* parent = nullptr) : qrObject(parent, std::move(name)) {}
    ~Probe() override { Events().push_back("delete " + GetName()); }

    void Update(float dt) override {
        Events().push_back("update " + GetName());
        if (onUpdate) onUpdate(this);
        qrObject::Update(dt);
    }
    void OnResized(const qrVector2& size) override {
        resized.push_back(size);
        qrObject::OnResized(size);
    }
    void OnChildrenChanged() override { ++childrenChanged; }

    std::function<void(Probe*)> onUpdate;
    std::vector<qrVector2> resized;
    int childrenChanged = 0;
};

class ProbeModifier : public qrObjectModifier {
public:
    explicit ProbeModifier(std::string key, int finishAfter = -1)
        : key_(std::move(key)), finishAfter_(finishAfter) {}
    ~ProbeModifier() override { Events().push_back("delete mod " + key_); }

    bool Update(float dt, qrObject* target) override {
        (void)dt;
        ++updates;
        Events().push_back("update mod " + key_);
        if (onUpdate) onUpdate(target);
        return finishAfter_ >= 0 && updates >= finishAfter_;
    }
    const std::string& GetTypeKey() const override { return key_; }
    const std::string& GetDisplayName() const override { return key_; }
    void OnAttach(qrObject* target, bool restoring) override {
        (void)target;
        Events().push_back(std::string("attach mod ") + key_ + (restoring ? " restoring" : ""));
    }
    void OnDetach(qrObject* target) override {
        (void)target;
        Events().push_back("detach mod " + key_);
    }

    int updates = 0;
    std::function<void(qrObject*)> onUpdate;

private:
    std::string key_;
    int finishAfter_;
};

} // namespace scenetest
