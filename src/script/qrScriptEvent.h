// One script event handler as its owner (a story object, a page, the story) holds it: the
// handler's declaration and the binding to a compiled function, which the engine's own event
// class makes. Owners bind after a build, prepare a context with the event, set the arguments
// and run it; a handler that fails is unbound so it does not fail again every frame.
#pragma once

#include <string>

class qrScriptEvent {
public:
    qrScriptEvent() = default;
    virtual ~qrScriptEvent() = default;

    // Binds to the compiled function of the declaration; false when there is none.
    virtual bool Bind() = 0;
    virtual void Unbind() = 0;

    const std::string& GetDeclaration() const { return declaration_; }
    void SetDeclaration(const std::string& declaration) { declaration_ = declaration; }

private:
    std::string declaration_;
};
