// What the scene asks of a text object: to show a text it is given. Text objects stand on the
// scene (text/qrTextBase); a button writes its caption into one through this interface and
// needs nothing of the text area.
#pragma once

#include <string>

class qrTextHolder {
public:
    // The new source text; with `update` it is laid out at once. False when the text refused it
    // and keeps the one it had.
    virtual bool SetText(const std::string& text, bool update) = 0;

protected:
    ~qrTextHolder() = default;
};
