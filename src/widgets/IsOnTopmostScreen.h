// Whether a story widget may take the reader's input with respect to screens: widgets on the
// page act only while no screen is open, widgets of screens only on the topmost one.
#pragma once

class qrObject;

// True when the object lies (at any depth) under the topmost open screen's root, or when no
// screen is open and the object lies under no screen root. Objects under a root that has left
// the stack (a closed screen still fading out) never qualify, so a closing screen's widgets
// cannot act twice. False for null.
bool IsOnTopmostScreen(const qrObject* object);
