// The swap interval of the window context current on this thread (0 presents at once, 1 waits
// for the vertical retrace), through whichever window-system extension the process has. Window
// context providers call it; without such an extension the call does nothing.
#pragma once

namespace d3d9 {

// False when no swap-control extension was found.
bool SetCurrentSwapInterval(int interval);

} // namespace d3d9
