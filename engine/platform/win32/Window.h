// The few window calls the engine makes of its host window (show it, paint it, ask where it
// lies). There is no window manager API behind HWND here: the host toolkit installs a
// WindowSystem that answers for its own windows; without one every call reports failure.
#pragma once

#include "platform/win32/WinTypes.h"

constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOW = 5;
constexpr int SW_SHOWDEFAULT = 10;

struct WINDOWPLACEMENT {
    UINT length = sizeof(WINDOWPLACEMENT);
    UINT flags = 0;
    UINT showCmd = 0;
    POINT ptMinPosition;
    POINT ptMaxPosition;
    RECT rcNormalPosition;
};

BOOL ShowWindow(HWND window, int command);
BOOL UpdateWindow(HWND window);
BOOL GetWindowPlacement(HWND window, WINDOWPLACEMENT* placement);

namespace win32 {

class WindowSystem {
public:
    virtual ~WindowSystem() = default;
    virtual bool Show(HWND window, int command) = 0;
    virtual bool Update(HWND window) = 0;
    // The window's outer rectangle in its normal (not minimised or maximised) state.
    virtual bool GetNormalRect(HWND window, RECT& rect) = 0;
};

// Installs the host's window system (null removes it); the caller keeps ownership.
void SetWindowSystem(WindowSystem* system);
WindowSystem* GetWindowSystem();

} // namespace win32
