// A page's (or a screen's) content: an ordered stack of layers (the last drawn topmost), each
// a list of story objects. The scene builds the live form of its objects under a stage root,
// finds objects by name, uid, type, point and rectangle, orders layers and objects, keeps the
// story agents (the objects that show dialogue, speaker name and portrait), and writes and
// restores the live state for saved games. It owns its layers except the story's shared global
// layers, which it lists by name and never deletes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "core/qrLifetime.h"
#include "core/qrMath.h"
#include "core/qrWeakRef.h"
#include "story/vylSceneAgent.h"

class qrObject;
class qrPictureCollector;
class qrXML;
class vylObject;
class vylSceneLayer;

class vylScene {
public:
    // The most scene objects a scene holds: the story objects of its layers (and of the shared
    // layers it shows), each counted with every object it holds inside. Objects that would take
    // a scene past it are left out, with a line in the log: a page's or a screen's from the first
    // that would on, a saved game's, one added by a script or an actor entering. It bounds what
    // stands on stage together too: the page and every open screen, each with the shared layers
    // it shows as they stand when it is put on stage. No story comes near it; the player shows a
    // page of that many pictures in some 350 MB.
    static constexpr std::size_t kMaxSceneObjects = 20'000;
    static constexpr std::size_t kNoBound = static_cast<std::size_t>(-1);
    // The bound from now on; tests lower it rather than build 20,000 objects.
    static void SetMaxSceneObjects(std::size_t count);
    static std::size_t MaxSceneObjects();
    // What is left of the bound once `used` scene objects are held.
    static std::size_t RoomAfter(std::size_t used);

    // One new layer, "Untitled layer", which is also the default layer.
    vylScene();
    virtual ~vylScene();
    vylScene(const vylScene&) = delete;
    vylScene& operator=(const vylScene&) = delete;
    // What weak references watch: holders of the scene's address that may outlive it (script
    // handles, the agent traits of live objects).
    const qrLifetime& GetLifetime() const { return lifetime_; }

    // Deletes the layers that are not shared; forgets the agents, the root and the staging.
    void Clear();
    // The "Scene" element's layers replace the scene's; objects without "uid" take uids
    // derived from the seed (the page's uid), their layer and their position. Objects past the
    // bound are left out, the log naming the page. False only for null (after clearing).
    bool Load(qrXML* cursor, std::uint32_t uidSeed = 0, const std::string& pageName = {});
    bool Save(qrXML* cursor) const;
    // The saved-game form: every layer with its live objects' state, in drawing order; and its
    // restore (the layers it finds take the order they were saved in), false
    // when an object could not be rebuilt from its saved state (it is left without a live
    // object). An object whose saved state would take the scene past the bound is not
    // restored: one the scene holds stays as it is, a new one is not made. CheckState says
    // beforehand, changing nothing, whether every object would be: false for null, and for an
    // element of a type that no object type builds unless it stands for an object of that very
    // type which never had a live object.
    // While screens over the page draw objects of its shared layers, what the page draws one
    // with: false for an object only a screen draws (it came with the screen), else true and
    // the page's live object (null for one that has none).
    using PageDrawing = std::function<bool(const vylObject& object, qrObject*& live)>;
    // Objects of shared layers are written as `pageDrawing` says the page draws them, when given.
    bool SaveState(qrXML* cursor, const PageDrawing& pageDrawing = {});
    bool CheckState(qrXML* cursor) const;
    bool LoadState(qrXML* cursor);
    // The layers the saved state lists take the order it lists them in, the drawing order when
    // the game was saved; the others stay where they are. A load gives it back once the page's
    // events have run again: play drew what they did, then what a script did after them.
    void RestoreLayerOrder(qrXML* cursor);

    // ---- layers
    vylSceneLayer* GetLayerByIndex(unsigned index) const;
    vylSceneLayer* GetLayer(const std::string& name) const;
    vylSceneLayer* GetLayerByUID(std::int32_t uid) const;
    // The layers in the order the page read them, which a script's reordering leaves as it was.
    std::vector<vylSceneLayer*> GetLayersAsRead() const;
    int GetLayerOrder(const vylSceneLayer* layer) const;
    int GetLayerOrderByName(const std::string& name) const;
    // In drawing order: on stage, the layers' containers move with it.
    void OrderLayer(vylSceneLayer* layer, unsigned index);
    // The cached default layer when unlocked, else the topmost unlocked layer; null when none.
    vylSceneLayer* GetDefaultLayer();
    unsigned GetLayerCount() const { return static_cast<unsigned>(layers_.size()); }
    // The scene takes a layer of its own (shared layers are only listed). Null ignored.
    void AppendLayer(vylSceneLayer* layer);

    // ---- objects
    // The scene objects its layers' objects make together, as the bound counts them.
    std::size_t GetSceneObjectCount() const;
    // Whether the object may join: false when it would take the scene, or what stands on stage
    // with it, past the bound, said in the log once until the scene is read or put on stage again.
    bool Admits(const vylObject& object);
    // Into the default layer (else, with anyLayer, the topmost layer) of a scene on stage (its
    // layers' containers built, or a screen's one container) that admits it; false leaves the
    // object to the caller.
    bool AddObject(vylObject* object, bool anyLayer);
    // Into the layer, on top of its objects or behind them, of a scene on stage that admits it,
    // with no notification; false leaves the object to the caller.
    bool AddObjectToLayer(vylObject* object, vylSceneLayer& layer, bool top);
    // False when no layer of the scene holds the object.
    bool RemoveObject(vylObject* object, bool destroy);
    vylObject* FindObject(const std::string& name) const;
    vylObject* FindObjectByUID(std::int32_t uid) const;
    // Objects whose live object is of the type (all for an empty type), layer by layer.
    void CollectObjects(const std::string& typeName, std::list<vylObject*>& out) const;
    void CollectObjectsByName(const std::string& name, std::list<vylObject*>& out) const;
    void CollectObjectsInRect(const qrRectF& rect, std::list<vylObject*>& out) const;
    // Topmost first; locked layers are skipped.
    vylObject* FindObjectAt(float x, float y) const;

    // ---- story agents
    void RegisterAgent(vylAgentRole role, qrObject* object);
    void UnregisterAgent(qrObject* object);
    // The first agent of the role whose object is null or of the type (any for null).
    qrObject* FindAgent(vylAgentRole role, const char* typeName) const;
    void CollectAgents(vylAgentRole role, std::list<qrObject*>& out) const;
    const std::vector<vylSceneAgent>& GetAgents() const { return agents_; }

    // ---- the live form
    enum ObjectEvent { kFireCreate = 0, kFireDestroy = 1, kUpdate = 2 };
    void BroadcastObjectEvent(int kind, float dt);
    // Every object built into the container (the story objects take the new live objects with
    // detach, and the agents of the old ones are forgotten; without, the container gets
    // independent copies). With detach, objects added later join the container too, until the
    // objects let go of their live objects.
    // The objects built make at most `room` scene objects together: from the first that would
    // pass it on, objects are left out (with no live object; GetLeftOut says how many).
    bool Instantiate(qrObject* container, bool detach, std::size_t room = kNoBound);
    // The stage root gets one container per layer holding its objects' new live objects.
    bool BuildStage(qrObject* root, std::size_t room = kNoBound);
    // The objects the last build (of either kind) left out.
    std::size_t GetLeftOut() const { return leftOut_; }
    // The textures building the objects loads, in drawing order (shared layers included).
    void CollectPictures(qrPictureCollector& pictures) const;
    void DetachObjectInstances();
    // The objects of the scene's own layers let go of their live objects, and what is added from
    // now on joins no container: the shared layers' objects, which other scenes on stage may
    // draw, are left to the stage.
    void DetachOwnInstances();
    void ReleaseInstances();
    // The definitions take what changed on the stage.
    void SyncDefinitions();

    qrObject* GetRoot() const { return root_; }
    bool IsStaged() const { return staged_; }

private:
    qrLifetime lifetime_;
    struct LayerSlot {
        vylSceneLayer* layer;
        std::unique_ptr<vylSceneLayer> owned; // empty for a shared layer
        std::size_t read;                     // the layers before it when the page read it
    };
    template <class Visit>
    void ForEachObject(Visit visit) const;
    // The layers given, each of the scene once, take the places in drawing order that they hold
    // together, in the order given; the others stay where they are.
    void ArrangeLayers(const std::vector<vylSceneLayer*>& order);
    // What the stage draws follows the layers' order: the layers' containers, each in the places
    // they hold among the stage's children, and the live objects of a scene built into one
    // container in the places they hold there. Nothing else among the children moves: the
    // screens and a choice menu stay over the page.
    void PlaceDrawings();
    // Whether a live object added to the layer is shown: the scene was built into one
    // container, or the layer has its container on the stage.
    bool Shows(const vylSceneLayer& layer) const;
    // The scene objects the bound counts against it: with what stands on stage with it, when it
    // stands there.
    std::size_t CountedObjects() const;
    // Where `count` more objects would not fit beside the `used` counted: the closed screens
    // still fading out leave the stage for them, said in the log naming `what`, and `used` no
    // longer counts them. Whether they fit.
    bool MakeRoom(std::size_t count, std::size_t& used, const std::string& what);
    // Whether the object's live form fits the room with the `used` scene objects built before
    // it; from the first that does not, none does, and each is counted as left out.
    bool Fits(const vylObject& object, std::size_t& used, std::size_t room);
    // A scene built into one container has no container per layer: the object's live object
    // goes right after the live object drawn before it, so the container keeps the drawing
    // order of the layers.
    void ShowInContainer(vylObject& object);

    std::vector<LayerSlot> layers_;
    std::vector<vylSceneAgent> agents_;
    qrObject* root_ = nullptr;      // not owned
    qrWeakRef<qrObject> container_; // what Instantiate built the objects' own live objects into
    vylSceneLayer* defaultLayer_ = nullptr;
    bool staged_ = false;
    bool refusalLogged_ = false; // since the scene was read or put on stage
    std::size_t leftOut_ = 0;    // by the last build
};
