// A screen on the stack of open screens, with the container that shows it.
#pragma once

class qrObject;
class vylScreenPage;

struct vylOpenScreen {
    qrObject* root = nullptr; // under the open-screens container
    vylScreenPage* screen = nullptr;
};
