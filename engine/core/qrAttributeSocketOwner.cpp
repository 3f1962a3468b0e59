// Socket ownership and the "Binding" XML entries.
#include "core/qrAttributeSocketOwner.h"

#include "core/qrAttributeSocket.h"
#include "core/qrXML.h"

qrAttributeSocketOwner::~qrAttributeSocketOwner() {
    qrAttributeSocketOwner::ClearSockets();
}

void qrAttributeSocketOwner::ClearSockets() {
    // Move the map out first: observers told of a deletion may look sockets up again.
    std::map<std::string, qrAttributeSocket*> sockets;
    sockets.swap(sockets_);
    for (auto& entry : sockets)
        delete entry.second;
}

qrAttributeSocket* qrAttributeSocketOwner::FindSocket(const std::string& name) {
    const auto it = sockets_.find(name);
    return it == sockets_.end() ? nullptr : it->second;
}

void qrAttributeSocketOwner::OnSocketChanged(qrAttributeSocket*, float) {}

bool qrAttributeSocketOwner::LoadBindings(qrXML* cursor) {
    if (!cursor) return false;
    // Old sockets are deleted, not dropped: observers holding them must hear they are gone
    // rather than keep writing into this object through a forgotten socket.
    ClearSockets();
    bindings_.clear();
    if (!cursor->EnterChild("Binding")) return true;
    do {
        const std::string name = cursor->ReadString("name", "");
        const std::string attribute = cursor->ReadString("attribute", "");
        if (name.empty() || attribute.empty()) continue;
        qrAttributeSocket* socket = CreateSocket(name, attribute);
        if (!socket) continue;
        auto it = sockets_.find(name);
        if (it != sockets_.end()) {
            delete it->second;
            it->second = socket;
        } else {
            sockets_[name] = socket;
        }
        bindings_[name] = attribute;
    } while (cursor->NextSibling("Binding"));
    cursor->LeaveChild();
    return true;
}

bool qrAttributeSocketOwner::SaveBindings(qrXML* cursor) const {
    if (!cursor) return false;
    for (const auto& [name, attribute] : bindings_) {
        cursor->AddChild("Binding");
        cursor->WriteString("name", name);
        cursor->WriteString("attribute", attribute);
        cursor->LeaveChild();
    }
    return true;
}
