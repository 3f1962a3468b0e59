// The story's cast: its members by id (read from and written to the "Cast" element of the
// story), and the live story objects of the actors on the current page, made from the
// members' templates when the actor actions ask for them. The live objects belong to the page's
// scene; the cast hears the story player and forgets them when it leaves a page or ends the
// story, as the objects go with the page.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "core/qrObservable.h"
#include "story/vylStoryPlayer.h"

class qrXML;
class vylActor;
class vylCastManager;
class vylObject;
class vylPage;
class vylScene;

template <>
class qrObserver<vylCastManager> {
public:
    virtual ~qrObserver() = default;
    // A member was added; null after the members were cleared or loaded.
    virtual void OnCastChanged(vylActor* member) { (void)member; }
};

class vylCastManager : public qrObservable<vylCastManager>, public qrObserver<vylStoryPlayer> {
public:
    // Ids are cut to this length.
    static constexpr std::size_t kMaxIdLength = 255;

    vylCastManager();
    ~vylCastManager() override;
    vylCastManager(const vylCastManager&) = delete;
    vylCastManager& operator=(const vylCastManager&) = delete;

    // The "Member" children replace the members (those without a name are skipped). False
    // for null.
    bool Load(qrXML* cursor);
    bool Save(qrXML* cursor) const;

    // A copy of the definition under the id, made unique with "#1", "#2" ...; the id used.
    std::string AddMember(const std::string& id, const vylActor& definition);
    // Deletes every member; the live actor objects stay.
    void ClearMembers();
    vylActor* GetMember(const std::string& id) const;
    unsigned GetMemberCount() const { return static_cast<unsigned>(members_.size()); }
    // By id, in id order.
    const std::map<std::string, std::unique_ptr<vylActor>>& GetMembers() const { return members_; }
    // Every member's name back to its definition's.
    void ResetNames();

    vylObject* GetActorObject(const std::string& id) const;
    // The live object only while the scene still lists it: a script may have deleted it through
    // the scene, which the cast is not told of. Null otherwise (the entry is then only compared,
    // never read).
    vylObject* GetActorOnStage(const std::string& id, const vylScene* scene) const;
    // The live object, else a new one from the member's template (null without either).
    vylObject* GetOrCreateActorObject(const std::string& id);
    // The object replaces the live object under the id; the old one is deleted (through its
    // layer when it sits in one) unless another member still holds it. Null is ignored.
    void SetActorObject(const std::string& id, vylObject* object);
    // Forgets the live object; with destroy it is deleted (through its layer when it sits in one).
    void RemoveActorObject(const std::string& id, bool destroy);
    bool IsActorObject(const vylObject* object) const;
    // Drops every entry naming the object, which someone else is deleting.
    void ForgetActorObject(const vylObject* object);
    // Drops every entry: the scenes the objects stand in are going away.
    void ForgetActorObjects();
    // The live objects by member id.
    const std::map<std::string, vylObject*>& GetActorObjects() const { return actors_; }

    // qrObserver<vylStoryPlayer>: the live actor objects are forgotten, not deleted (they go
    // with the page's scene).
    void OnPageLeaving(vylPage* page) override;
    void OnStoryEnded() override;

private:
    // Deletes a live actor object that the cast no longer lists.
    static void DeleteActorObject(vylObject* object);

    std::map<std::string, std::unique_ptr<vylActor>> members_;
    // Not owned: the objects belong to the scene they were added to.
    std::map<std::string, vylObject*> actors_;
};
