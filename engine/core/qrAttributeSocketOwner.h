// The socket side of every scene object: sockets by name, created from the "Binding"
// children of the object's XML (name -> attribute), and the bindings kept for saving.
// The owner's class decides which attribute names exist (CreateSocket).
#pragma once

#include <map>
#include <string>

class qrAttributeSocket;
class qrXML;

class qrAttributeSocketOwner {
public:
    qrAttributeSocketOwner() = default;
    virtual ~qrAttributeSocketOwner();
    qrAttributeSocketOwner(const qrAttributeSocketOwner&) = delete;
    qrAttributeSocketOwner& operator=(const qrAttributeSocketOwner&) = delete;

    // Deletes every socket (their observers are told) and empties the socket map.
    virtual void ClearSockets();
    virtual qrAttributeSocket* FindSocket(const std::string& name);
    // A new socket on the member `attribute` names, or null when the class has no such attribute.
    virtual qrAttributeSocket* CreateSocket(const std::string& socketName, const std::string& attribute) = 0;
    // After a write through a socket that notifies its owner.
    virtual void OnSocketChanged(qrAttributeSocket* socket, float value);

    // Replaces every socket and binding with those of the cursor's "Binding" children.
    bool LoadBindings(qrXML* cursor);
    // One "Binding" child per binding, in name order.
    bool SaveBindings(qrXML* cursor) const;

    const std::map<std::string, std::string>& GetBindings() const { return bindings_; }

private:
    std::map<std::string, qrAttributeSocket*> sockets_;
    std::map<std::string, std::string> bindings_;
};
