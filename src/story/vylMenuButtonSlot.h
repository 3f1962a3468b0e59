// One button of a menu built for the editor's preview: the caption asked for and the button
// made for it (null when it could not be made; not owned).
#pragma once

#include <string>

class qrObject;

struct vylMenuButtonSlot {
    std::string caption;
    qrObject* button = nullptr;
};
