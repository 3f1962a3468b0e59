// Binds a game variable to an attribute socket of a live scene object (a "Connect" of a story
// object): the socket takes the variable's number when the link is made and after every
// change. Either side may go first; the link then forgets it and stops writing.
#pragma once

#include "core/qrAttributeSocket.h"
#include "script/ASVariant.h"

class vylGameVariableLink : public qrObserver<qrAttributeSocket>, public qrObserver<ASVariant> {
public:
    vylGameVariableLink(qrAttributeSocket* socket, ASVariant* variable);
    ~vylGameVariableLink() override;
    vylGameVariableLink(const vylGameVariableLink&) = delete;
    vylGameVariableLink& operator=(const vylGameVariableLink&) = delete;

    void OnVariableChanged(ASVariant* variable) override;
    void OnVariableDestroyed(ASVariant* variable) override;
    void OnSocketDestroyed() override;

    qrAttributeSocket* GetSocket() const { return socket_; }
    ASVariant* GetVariable() const { return variable_; }

private:
    void Write();

    qrAttributeSocket* socket_; // not owned
    ASVariant* variable_;       // not owned
};
