// Window calls forwarded to the installed window system.
#include "platform/win32/Window.h"

namespace {

// Keeps one pointer to the host's window system in a function-local static and passes the window
// calls on to it. Each call tests that pointer and the window handle first, so until
// SetWindowSystem has been given an object, and again after it is given null, they return FALSE.
win32::WindowSystem*& Installed() {
    static win32::WindowSystem* system = nullptr;
    return system;
}

} // namespace

namespace win32 {

void SetWindowSystem(WindowSystem* system) {
    Installed() = system;
}

WindowSystem* GetWindowSystem() {
    return Installed();
}

} // namespace win32

BOOL ShowWindow(HWND window, int command) {
    win32::WindowSystem* system = Installed();
    return system && window && system->Show(window, command) ? TRUE : FALSE;
}

BOOL UpdateWindow(HWND window) {
    win32::WindowSystem* system = Installed();
    return system && window && system->Update(window) ? TRUE : FALSE;
}

BOOL GetWindowPlacement(HWND window, WINDOWPLACEMENT* placement) {
    win32::WindowSystem* system = Installed();
    if (!system || !window || !placement) return FALSE;
    // Only rcNormalPosition is written; the other placement fields keep the caller's values.
    return system->GetNormalRect(window, placement->rcNormalPosition) ? TRUE : FALSE;
}
