// The player's modal message boxes, and the one seam through which tests answer them: a box
// shown where nobody can see it (a headless test) would otherwise wait for ever. Text crosses
// into the toolkit as UTF-8.
#pragma once

#include <functional>
#include <string>

class wxWindow;

class ModalMessage {
public:
    struct Box {
        std::string message;
        std::string caption;
        long style = 0;
        bool hasParent = false;
    };
    // Answers a box instead of the reader; returns the button's id (wxID_OK...).
    using Answerer = std::function<int(const Box&)>;

    // Shows the box modally (centred on the parent, or on the screen without one) and returns
    // the id of the button that closed it.
    static int Show(wxWindow* parent, const std::string& message, const std::string& caption, long style);
    // Null restores the real boxes.
    static void SetAnswerer(Answerer answerer);
};
