// The stencil clip stack: increments the stencil under each pushed area, then draws where the
// value equals the stack depth. Blending, depth and culling are put back after the masks.
#include "render/qrStencilMaskStack.h"

#include "render/qrDirectXDevice.h"

// One quad serves for all masks, since DrawMasks places the same unit square with the transform of
// each entry.
qrStencilMaskStack::qrStencilMaskStack() {
    quad_.MakeUnitQuad();
}

// The colour and depth arguments have no effect without their flags. With no rectangles given, the
// clear covers the current viewport.
void qrStencilMaskStack::ClearStencil(IDirect3DDevice9* device) {
    device->Clear(0, nullptr, D3DCLEAR_STENCIL, 0xFF000000u, 1.0f, 0);
}

// Draws the innermost area (or every area) into the stencil only, then sets the test to pass
// where the count equals the depth. States it changes on the way are put back.
void qrStencilMaskStack::DrawMasks(IDirect3DDevice9* device, bool allEntries) {
    DWORD srcBlend = 0, destBlend = 0, zEnable = 0, cullMode = 0;
    device->GetRenderState(D3DRS_SRCBLEND, &srcBlend);
    device->GetRenderState(D3DRS_DESTBLEND, &destBlend);
    device->GetRenderState(D3DRS_ZENABLE, &zEnable);
    device->GetRenderState(D3DRS_CULLMODE, &cullMode);
    D3DMATRIX world;
    device->GetTransform(D3DTS_WORLD, &world);

    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ZERO);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    device->SetRenderState(D3DRS_COLORWRITEENABLE, 0);
    device->SetRenderState(D3DRS_STENCILENABLE, TRUE);
    // Every mask pixel passes, so an area adds one even where outer areas do not reach. With two
    // areas the overlap holds 2 and the rest 1, and the later test against 2 leaves just the
    // overlap.
    device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
    device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_INCRSAT);
    device->SetRenderState(D3DRS_STENCILFAIL, D3DSTENCILOP_ZERO);
    // A transform that mirrors the quad turns its winding round; with culling on, such an area
    // could leave no mark.
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);

    if (!entries_.empty()) {
        device->SetTexture(0, nullptr);
        // With three entries this starts at 2 and draws one mask, or at 0 and draws three. The
        // check for empty above keeps size() - 1 from wrapping.
        for (std::size_t i = allEntries ? 0 : entries_.size() - 1; i < entries_.size(); ++i) {
            device->SetTransform(D3DTS_WORLD, &entries_[i]);
            quad_.Draw();
        }
    }

    device->SetTransform(D3DTS_WORLD, &world);
    device->SetRenderState(D3DRS_STENCILREF, static_cast<DWORD>(entries_.size()));
    device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
    device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
    device->SetRenderState(D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP);
    device->SetRenderState(D3DRS_COLORWRITEENABLE, 15);
    device->SetRenderState(D3DRS_SRCBLEND, srcBlend);
    device->SetRenderState(D3DRS_DESTBLEND, destBlend);
    device->SetRenderState(D3DRS_ZENABLE, zEnable);
    device->SetRenderState(D3DRS_CULLMODE, cullMode);
}

// The entry goes in before Apply, because DrawMasks reads it from the back and takes the new size
// as the reference value.
void qrStencilMaskStack::Push(const qrMatrix& world) {
    entries_.push_back(world);
    Apply();
}

void qrStencilMaskStack::Apply() {
    IDirect3DDevice9* device = qrDirectXDevice::Instance()->GetDevice();
    if (!device) return;
    // The first area must count from 0, while deeper ones build on the counts already there.
    if (entries_.size() == 1) ClearStencil(device);
    DrawMasks(device, false);
}

void qrStencilMaskStack::Pop() {
    IDirect3DDevice9* device = qrDirectXDevice::Instance()->GetDevice();
    if (!device || entries_.empty()) return;
    entries_.pop_back();
    // The counts are rebuilt, not lowered: after a pop from three areas to two, both are drawn
    // again from 0 and the test expects 2.
    ClearStencil(device);
    if (!entries_.empty()) {
        DrawMasks(device, true);
        return;
    }
    device->SetRenderState(D3DRS_TWOSIDEDSTENCILMODE, FALSE);
    device->SetRenderState(D3DRS_STENCILENABLE, FALSE);
    device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
}

// The stencil values stay untouched for Resume. The stack is empty meanwhile, so a Push in between
// counts as the first area and clears the stencil of the target current then.
void qrStencilMaskStack::Suspend(std::vector<qrMatrix>& into) {
    into.clear();
    into.swap(entries_);
    IDirect3DDevice9* device = qrDirectXDevice::Instance()->GetDevice();
    if (device && !into.empty()) device->SetRenderState(D3DRS_STENCILENABLE, FALSE);
}

// Areas still pushed since Suspend are dropped with the swapped storage. No mask is drawn again,
// so the counts must still be in the stencil.
void qrStencilMaskStack::Resume(std::vector<qrMatrix>& from) {
    entries_.swap(from);
    from.clear();
    IDirect3DDevice9* device = qrDirectXDevice::Instance()->GetDevice();
    if (!device || entries_.empty()) return;
    device->SetRenderState(D3DRS_STENCILENABLE, TRUE);
    device->SetRenderState(D3DRS_STENCILREF, static_cast<DWORD>(entries_.size()));
    device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
    device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
    device->SetRenderState(D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP);
}

void qrStencilMaskStack::Restore() {
    quad_.RestoreBuffer();
    quad_.MarkDirty();
}
