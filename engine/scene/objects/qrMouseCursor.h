// The engine's record of the pointer: its last position (in the input manager's coordinates)
// and which buttons are down. A mouse listener for its whole life; it never marks an event
// handled. The application makes one at start-up and deletes it at shutdown.
#pragma once

#include <cstdint>

#include "input/qrMouseListener.h"

class qrMouseCursor : public qrMouseListener {
public:
    qrMouseCursor();
    ~qrMouseCursor() override;
    qrMouseCursor(const qrMouseCursor&) = delete;
    qrMouseCursor& operator=(const qrMouseCursor&) = delete;

    void OnMouseDown(qrMouseEvent& event) override;
    void OnMouseUp(qrMouseEvent& event) override;
    void OnMouseMove(qrMouseEvent& event) override;
    void OnRightDown(qrMouseEvent& event) override;
    void OnRightUp(qrMouseEvent& event) override;
    void OnMiddleDown(qrMouseEvent& event) override;
    void OnMiddleUp(qrMouseEvent& event) override;

    bool IsLeftDown() const { return leftDown_; }
    bool IsMiddleDown() const { return middleDown_; }
    bool IsRightDown() const { return rightDown_; }
    std::int32_t GetX() const { return x_; }
    std::int32_t GetY() const { return y_; }

private:
    bool leftDown_ = false;
    bool middleDown_ = false;
    bool rightDown_ = false;
    std::int32_t x_ = 0;
    std::int32_t y_ = 0;
};
