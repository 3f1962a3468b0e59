// One layer of a scene: an ordered list of story objects (the last drawn topmost), owned by
// the layer and found by uid through a map kept in step with the list. While its scene is on
// stage the layer has a root container that holds the live objects in the list's order.
// Shared global layers are held once by the story and listed by several scenes.
//
// Uids: an object read without one gets a uid derived from where it stands (the seed its
// scene hands in and its position), so a saved game finds it again in the next session; an
// object whose uid the layer already holds gets another with a warning.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/qrLifetime.h"
#include "core/qrMath.h"

class qrObject;
class qrXML;
class vylObject;

class vylSceneLayer {
public:
    using Objects = std::vector<std::unique_ptr<vylObject>>;

    vylSceneLayer();
    explicit vylSceneLayer(const std::string& name);
    virtual ~vylSceneLayer();
    vylSceneLayer(const vylSceneLayer&) = delete;
    vylSceneLayer& operator=(const vylSceneLayer&) = delete;
    // What weak references watch: script handles hold it without owning it.
    const qrLifetime& GetLifetime() const { return lifetime_; }

    // The layer element replaces the layer's settings and (with objects) its objects; objects
    // without "uid" take uids derived from the seed. The objects make at most `room` scene
    // objects together (as vylObject::GetSceneObjectCount counts them): from the first that
    // would pass it on, they are left out. Returns how many were; nothing for null.
    std::size_t Load(qrXML* cursor, bool withObjects, std::uint32_t uidSeed = 0,
                     std::size_t room = static_cast<std::size_t>(-1));
    bool Save(qrXML* cursor, bool withUid) const;

    // The layer takes the object (null ignored); its live object joins the root when both exist.
    void AddObject(vylObject* object);
    // Before the object at the index (0 first, past the end last); the same under the root.
    void InsertObjectAt(vylObject* object, unsigned index);
    // False when the object is not in the layer. The object leaves the list, the uid map and
    // the root first; with destroy it is then announced, its instance destroyed and it is
    // deleted; without, it belongs to the caller.
    bool RemoveObject(vylObject* object, bool destroy);
    // To the end of the list: drawn last, on top.
    void MoveObjectToFront(vylObject* object);
    // To the start of the list: drawn first, behind the others.
    void MoveObjectToBack(vylObject* object);
    // False for null, an index not below the count, or an object not in the layer.
    bool SetObjectOrder(vylObject* object, unsigned index);
    // The root's children follow the list again. The live objects a screen draws for a shared
    // layer stand in the screen's container, which keeps its own order, and stay there.
    void RebuildRenderOrder();
    int IndexOfObject(const vylObject* object) const;

    // Topmost first, among objects with a live object under the point.
    vylObject* ObjectAt(float x, float y) const;
    // By live-object name, ignoring case; objects without a live object are skipped.
    vylObject* FindObjectByName(const std::string& name) const;
    vylObject* FindObjectByUID(std::int32_t uid) const;
    // Objects whose live object's outline overlaps the rectangle, in list order.
    void CollectObjectsInRect(const qrRectF& rect, std::list<vylObject*>& out) const;
    void SyncDefinitions();

    const Objects& GetObjects() const { return objects_; }
    unsigned GetObjectCount() const { return static_cast<unsigned>(objects_.size()); }
    // The scene objects the layer's objects make together (what a scene's bound counts).
    std::size_t GetSceneObjectCount() const { return sceneObjects_; }
    // One of the layer's objects makes `after` scene objects now, where it made `before`.
    void RecountObject(std::size_t before, std::size_t after) { sceneObjects_ += after - before; }
    const std::string& GetName() const { return name_; }
    void SetName(const std::string& name) { name_ = name; }
    qrObject* GetRoot() const { return root_; }
    void SetRoot(qrObject* root) { root_ = root; }
    std::int32_t GetUID() const { return uid_; }
    void SetUID(std::int32_t uid) { uid_ = uid; }
    bool IsShared() const { return shared_; }
    void SetShared(bool shared) { shared_ = shared; }
    bool IsLocked() const { return locked_; }
    void SetLocked(bool locked) { locked_ = locked; }
    bool IsClosed() const { return closed_; }
    bool IsSignificant() const { return significant_; }

    // A uid made from a seed and a position: never 0 or -1 (which name no object).
    static std::int32_t DerivedUID(std::uint32_t seed, std::uint32_t index);

private:
    qrLifetime lifetime_;
    // Deletes every object.
    void Clear();
    // Puts the object into the list at the position and into the uid map (its uid changed
    // first when another object has it).
    void Insert(vylObject* object, std::size_t position);
    Objects::iterator Find(const vylObject* object);
    Objects::const_iterator Find(const vylObject* object) const;

    std::string name_;
    Objects objects_;
    std::map<std::int32_t, vylObject*> uidMap_;
    std::size_t sceneObjects_ = 0;
    qrObject* root_ = nullptr; // the stage container; not owned
    std::int32_t uid_;
    bool shared_ = false;
    bool locked_ = false;
    bool closed_ = false;
    bool significant_ = false;
};
