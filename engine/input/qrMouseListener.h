// What the input manager calls on everything that wants mouse events (buttons, the cursor,
// the story player, script and editing helpers). Every slot is empty here; implementers
// override the ones they need and unregister themselves before they go away.
#pragma once

#include "input/qrMouseEvent.h"

class qrMouseListener {
public:
    virtual void OnMouseDown(qrMouseEvent& event) { (void)event; }
    virtual void OnMouseUp(qrMouseEvent& event) { (void)event; }
    virtual void OnMouseMove(qrMouseEvent& event) { (void)event; }
    virtual void OnRightDown(qrMouseEvent& event) { (void)event; }
    virtual void OnRightUp(qrMouseEvent& event) { (void)event; }
    virtual void OnMiddleDown(qrMouseEvent& event) { (void)event; }
    virtual void OnMiddleUp(qrMouseEvent& event) { (void)event; }
    virtual void OnMouseWheel(qrMouseEvent& event) { (void)event; }
    virtual ~qrMouseListener() = default;
};
