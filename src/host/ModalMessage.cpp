// Message boxes over wxMessageDialog, or the installed answerer.
#include "host/ModalMessage.h"

#include <wx/msgdlg.h>

#include "host/WxText.h"

namespace {

// Created empty on first use, so the real boxes are shown until SetAnswerer stores a callable
// here.
ModalMessage::Answerer& InstalledAnswerer() {
    static ModalMessage::Answerer answerer;
    return answerer;
}

} // namespace

int ModalMessage::Show(wxWindow* parent, const std::string& message, const std::string& caption, long style) {
    // An empty std::function tests false; with an answerer set, no dialog is created and its
    // return value stands for the button.
    if (const Answerer& answerer = InstalledAnswerer())
        return answerer(Box{message, caption, style, parent != nullptr});
    wxMessageDialog dialog(parent, host::FromUtf8(message), host::FromUtf8(caption), style);
    return dialog.ShowModal();
}

void ModalMessage::SetAnswerer(Answerer answerer) {
    InstalledAnswerer() = std::move(answerer);
}
