// What the input manager calls on everything that wants key events (the story player and
// the scene manipulator). Key codes are the producer's: the host window sends its toolkit's
// codes. Key events cannot be consumed: every listener sees every key.
#pragma once

#include <cstdint>

class qrKeyboardListener {
public:
    virtual void OnKeyDown(std::int32_t key) { (void)key; }
    virtual void OnKeyUp(std::int32_t key) { (void)key; }
    virtual ~qrKeyboardListener() = default;
};
