// The window calls of the engine answered for the toolkit's windows: a window handle is the
// wxWindow itself.
#pragma once

#include "platform/win32/Window.h"

class WxWindowSystem : public win32::WindowSystem {
public:
    bool Show(HWND window, int command) override;
    bool Update(HWND window) override;
    bool GetNormalRect(HWND window, RECT& rect) override;
};
