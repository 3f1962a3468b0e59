// Swap control through GLX's MESA or SGI extension, looked up at run time so the engine links
// no window-system library: the host that draws into a window has GLX loaded already.
#include "platform/d3d9/GLSwapInterval.h"

#include <dlfcn.h>

namespace d3d9 {

namespace {

using GetProcAddress = void* (*)(const unsigned char* name);
using SwapIntervalUnsigned = int (*)(unsigned interval);
using SwapIntervalInt = int (*)(int interval);

void* Lookup(const char* name) {
    static const auto getProcAddress =
        reinterpret_cast<GetProcAddress>(dlsym(RTLD_DEFAULT, "glXGetProcAddressARB"));
    if (!getProcAddress) return nullptr;
    return getProcAddress(reinterpret_cast<const unsigned char*>(name));
}

} // namespace

bool SetCurrentSwapInterval(int interval) {
    if (interval < 0) interval = 0;
    if (auto mesa = reinterpret_cast<SwapIntervalUnsigned>(Lookup("glXSwapIntervalMESA")))
        return mesa(static_cast<unsigned>(interval)) == 0;
    // The SGI form refuses 0.
    if (auto sgi = reinterpret_cast<SwapIntervalInt>(Lookup("glXSwapIntervalSGI")); sgi && interval > 0)
        return sgi(interval) == 0;
    return false;
}

} // namespace d3d9
