// The engine's 4 x 4 transform: the D3DX matrix (row vectors, v * M), so world transforms go to
// the device as they are.
#pragma once

#include "platform/d3d9/d3dx9.h"

using qrMatrix = D3DXMATRIX;
