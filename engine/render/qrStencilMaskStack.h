// Nested clipping through the stencil buffer. A clipping container pushes the world transform
// that maps the unit square onto its area before drawing its children and pops it afterwards;
// while entries are pushed only the pixels inside every pushed area (their intersection) are
// drawn. Each area adds one to the stencil values it covers, and drawing passes only where the
// value equals the depth of the stack. A process-wide singleton; the device must exist before
// its first use.
#pragma once

#include <vector>

#include "core/qrSingleton.h"
#include "render/qrGeometry.h"
#include "render/qrMatrix.h"

class qrStencilMaskStack : public qrSingleton<qrStencilMaskStack> {
public:
    void Push(const qrMatrix& world);
    // Removes the innermost area; with none left the stencil test is switched off. Popping an
    // empty stack does nothing.
    void Pop();
    // Drawing into a render surface starts with no areas of its own: Suspend hands the current
    // areas to the caller (in `into`, which lends its storage to the stack meanwhile) and
    // switches the stencil test off; Resume takes them back and sets the test for them again,
    // once the target whose stencil holds them is current again, leaving `from` empty.
    void Suspend(std::vector<qrMatrix>& into);
    void Resume(std::vector<qrMatrix>& from);
    // After a device reset: the mask quad's buffer is rebuilt and refilled.
    void Restore();

    std::size_t GetDepth() const { return entries_.size(); }

private:
    friend class qrSingleton<qrStencilMaskStack>;
    qrStencilMaskStack();
    ~qrStencilMaskStack() = default;
    qrStencilMaskStack(const qrStencilMaskStack&) = delete;
    qrStencilMaskStack& operator=(const qrStencilMaskStack&) = delete;

    void Apply();
    static void ClearStencil(IDirect3DDevice9* device);
    void DrawMasks(IDirect3DDevice9* device, bool allEntries);

    // Back = innermost. Areas are pushed and popped every frame: a vector keeps its storage.
    std::vector<qrMatrix> entries_;
    qrGeometry quad_;
};
