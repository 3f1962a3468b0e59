// A member of the cast: the display name, the colour of the speaker's name in dialogue, a
// gender, and optionally a template (the scene object's definition that shows the actor on
// stage). The id is the member's key in the cast.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/qrColor.h"

class qrXML;
class vylObject;

class vylActor {
public:
    // Empty name and id, gender 0, opaque white, an empty template element "root".
    vylActor();
    ~vylActor();
    // Everything but the id, which stays empty.
    vylActor(const vylActor& other);
    vylActor& operator=(const vylActor&) = delete;
    void Assign(const vylActor& other);

    // "name" (an empty one fails), "color", "gender", and the first child element as the
    // template. False for null.
    bool Load(qrXML* cursor);
    bool Save(qrXML* cursor) const;

    // A story object built from the template, its live object named "Actor: " and the id,
    // its scripts bound; null when nothing could be built.
    std::unique_ptr<vylObject> CreateStoryObject() const;

    const std::string& GetName() const { return name_; }
    // A new name for the rest of the story (a saved game keeps it); the definition keeps its
    // own, which ResetName gives back.
    void SetName(const std::string& name) { name_ = name; }
    void ResetName() { name_ = definedName_; }
    bool IsRenamed() const { return name_ != definedName_; }
    const std::string& Id() const { return id_; }
    void SetId(const std::string& id) { id_ = id; }
    std::int32_t GetGender() const { return gender_; }
    const qrColor& GetColor() const { return color_; }
    bool HasTemplate() const { return hasTemplate_; }
    const qrXML& GetTemplate() const { return *template_; }

private:
    std::string name_;
    // The name the member's definition gives.
    std::string definedName_;
    std::string id_;
    std::int32_t gender_ = 0;
    qrColor color_{1.0f, 1.0f, 1.0f, 1.0f};
    std::unique_ptr<qrXML> template_;
    bool hasTemplate_ = false;
};
