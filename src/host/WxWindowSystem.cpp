// Window calls over wxWindow.
#include "host/WxWindowSystem.h"

#include <wx/window.h>

namespace {

wxWindow* AsWindow(HWND window) {
    return reinterpret_cast<wxWindow*>(window);
}

} // namespace

bool WxWindowSystem::Show(HWND window, int command) {
    // wxWindow::Show answers false when nothing changed, so the state is compared as well: showing
    // a visible window still counts as success.
    return AsWindow(window)->Show(command != SW_HIDE) || AsWindow(window)->IsShown() == (command != SW_HIDE);
}

bool WxWindowSystem::Update(HWND window) {
    AsWindow(window)->Update();
    return true;
}

bool WxWindowSystem::GetNormalRect(HWND window, RECT& rect) {
    const wxRect area = AsWindow(window)->GetScreenRect();
    // GetRight is inclusive, RECT's right is not: left 10 and width 100 give 109, stored as 110.
    rect = RECT{area.GetLeft(), area.GetTop(), area.GetRight() + 1, area.GetBottom() + 1};
    return true;
}
