// Game-variable links: observing both ends, writing the number across.
#include "story/vylGameVariableLink.h"

// Registers with both ends, then writes the variable's number to the socket at once and again on
// each change. When an end is destroyed its pointer becomes null, which keeps Write and the
// destructor away from it.
vylGameVariableLink::vylGameVariableLink(qrAttributeSocket* socket, ASVariant* variable)
    : socket_(socket), variable_(variable) {
    if (variable_) variable_->AddObserver(this);
    if (socket_) socket_->AddObserver(this);
    Write();
}

vylGameVariableLink::~vylGameVariableLink() {
    if (variable_) variable_->RemoveObserver(this);
    if (socket_) socket_->RemoveObserver(this);
}

void vylGameVariableLink::Write() {
    if (socket_ && variable_) socket_->SetValue(variable_->AsFloat());
}

void vylGameVariableLink::OnVariableChanged(ASVariant* variable) {
    (void)variable;
    Write();
}

void vylGameVariableLink::OnVariableDestroyed(ASVariant* variable) {
    if (variable == variable_) variable_ = nullptr;
}

void vylGameVariableLink::OnSocketDestroyed() {
    socket_ = nullptr;
}
