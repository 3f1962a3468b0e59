// D3DX fonts and sprites. A font is a FreeType face (through win32::FontFace) plus a cache of
// glyph images packed in rows into 256 x 256 managed textures (white, alpha = coverage), the
// way D3DX keeps them. The sprite queues textured quads in screen pixels and draws them with
// the device's own calls, saving and restoring the states it changes.
#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "core/TextConversion.h"
#include "platform/d3d9/GLCommon.h"
#include "platform/d3d9/d3dx9.h"
#include "platform/win32/FontFace.h"

namespace d3d9 {

namespace {

constexpr UINT kGlyphSheetSize = 256;
constexpr int kGlyphPadding = 1;

class D3DXFontImpl final : public RefCounted<ID3DXFont> {
public:
    D3DXFontImpl(IDirect3DDevice9* device, std::unique_ptr<win32::FontFace> face, const D3DXFONT_DESCW& desc)
        : device_(device), face_(std::move(face)), desc_(desc) {
        device_->AddRef();
    }
    ~D3DXFontImpl() override {
        ReleaseSheets();
        device_->Release();
    }

    HRESULT GetDevice(IDirect3DDevice9** device) override {
        if (!device) return D3DERR_INVALIDCALL;
        device_->AddRef();
        *device = device_;
        return D3D_OK;
    }
    HRESULT GetDescW(D3DXFONT_DESCW* desc) override {
        if (!desc) return D3DERR_INVALIDCALL;
        *desc = desc_;
        return D3D_OK;
    }
    HDC GetDC() override { return face_->GetDC(); }

    HRESULT GetGlyphData(UINT glyph, IDirect3DTexture9** texture, RECT* blackBox, POINT* cellInc) override {
        const Glyph* cached = Cache(glyph);
        if (!cached) return D3DERR_INVALIDCALL;
        if (texture) {
            *texture = cached->sheet < sheets_.size() ? sheets_[cached->sheet] : nullptr;
            if (*texture) (*texture)->AddRef();
        }
        if (blackBox) *blackBox = cached->box;
        if (cellInc) *cellInc = cached->cellInc;
        return D3D_OK;
    }

    HRESULT PreloadCharacters(UINT first, UINT last) override {
        for (UINT c = first; c <= last && c >= first; ++c)
            Cache(face_->GlyphIndex(c));
        return D3D_OK;
    }
    HRESULT PreloadGlyphs(UINT first, UINT last) override {
        for (UINT g = first; g <= last && g >= first; ++g)
            Cache(g);
        return D3D_OK;
    }
    HRESULT PreloadTextW(LPCWSTR text, INT count) override {
        if (!text) return D3DERR_INVALIDCALL;
        WString wide = count < 0 ? WString(text) : WString(text, static_cast<std::size_t>(count));
        for (char32_t c : Utf16ToCodePoints(wide))
            Cache(face_->GlyphIndex(c));
        return D3D_OK;
    }

    // Glyph sheets are managed textures: they survive a reset.
    HRESULT OnLostDevice() override { return D3D_OK; }
    HRESULT OnResetDevice() override { return D3D_OK; }

private:
    struct Glyph {
        std::size_t sheet = 0;
        RECT box;
        POINT cellInc;
    };

    static std::u32string Utf16ToCodePoints(const WString& text) {
        std::u32string out;
        for (std::size_t i = 0; i < text.size(); ++i) {
            char32_t c = text[i];
            if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
                text[i + 1] < 0xE000) {
                c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
                ++i;
            }
            out.push_back(c);
        }
        return out;
    }

    const Glyph* Cache(UINT glyph) {
        const auto found = glyphs_.find(glyph);
        if (found != glyphs_.end()) return &found->second;
        win32::GlyphImage image;
        if (!face_->RenderGlyph(glyph, image)) return nullptr;
        Glyph entry;
        entry.cellInc = POINT{image.advance, 0};
        if (image.width > 0 && image.height > 0 && !Place(image, entry)) return nullptr;
        return &glyphs_.emplace(glyph, entry).first->second;
    }

    // Shelf packing: glyphs go left to right in rows as tall as the tallest glyph in them.
    bool Place(const win32::GlyphImage& image, Glyph& entry) {
        const int w = image.width + kGlyphPadding;
        const int h = image.height + kGlyphPadding;
        if (w > static_cast<int>(kGlyphSheetSize) || h > static_cast<int>(kGlyphSheetSize)) return false;
        if (sheets_.empty() || penX_ + w > static_cast<int>(kGlyphSheetSize)) {
            penX_ = 0;
            penY_ += rowHeight_;
            rowHeight_ = 0;
        }
        if (sheets_.empty() || penY_ + h > static_cast<int>(kGlyphSheetSize)) {
            IDirect3DTexture9* sheet = nullptr;
            if (FAILED(device_->CreateTexture(kGlyphSheetSize, kGlyphSheetSize, 1, 0, D3DFMT_A8R8G8B8,
                                              D3DPOOL_MANAGED, &sheet, nullptr)))
                return false;
            sheets_.push_back(sheet);
            penX_ = penY_ = rowHeight_ = 0;
        }
        IDirect3DTexture9* sheet = sheets_.back();
        RECT area{penX_, penY_, penX_ + image.width, penY_ + image.height};
        D3DLOCKED_RECT locked;
        if (FAILED(sheet->LockRect(0, &locked, &area, 0))) return false;
        for (int y = 0; y < image.height; ++y) {
            auto* row =
                reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch);
            for (int x = 0; x < image.width; ++x)
                row[x] =
                    (std::uint32_t(image.coverage[static_cast<std::size_t>(y) * image.width + x]) << 24) |
                    0x00FFFFFFu;
        }
        sheet->UnlockRect(0);
        entry.sheet = sheets_.size() - 1;
        entry.box = area;
        penX_ += w;
        rowHeight_ = std::max(rowHeight_, h);
        return true;
    }

    void ReleaseSheets() {
        for (IDirect3DTexture9* sheet : sheets_)
            sheet->Release();
        sheets_.clear();
        glyphs_.clear();
    }

    IDirect3DDevice9* device_;
    std::unique_ptr<win32::FontFace> face_;
    D3DXFONT_DESCW desc_;
    std::map<UINT, Glyph> glyphs_;
    std::vector<IDirect3DTexture9*> sheets_;
    int penX_ = 0;
    int penY_ = 0;
    int rowHeight_ = 0;
};

class D3DXSpriteImpl final : public RefCounted<ID3DXSprite> {
public:
    explicit D3DXSpriteImpl(IDirect3DDevice9* device) : device_(device) { device_->AddRef(); }
    ~D3DXSpriteImpl() override {
        SafeRelease(buffer_);
        for (Quad& quad : queue_)
            SafeRelease(quad.texture);
        device_->Release();
    }

    HRESULT GetDevice(IDirect3DDevice9** device) override {
        if (!device) return D3DERR_INVALIDCALL;
        device_->AddRef();
        *device = device_;
        return D3D_OK;
    }

    HRESULT Begin(DWORD flags) override {
        if (begun_) return D3DERR_INVALIDCALL;
        begun_ = true;
        flags_ = flags;
        return D3D_OK;
    }

    HRESULT Draw(IDirect3DTexture9* texture, const RECT* source, const D3DXVECTOR3* center,
                 const D3DXVECTOR3* position, D3DCOLOR color) override {
        if (!begun_ || !texture) return D3DERR_INVALIDCALL;
        D3DSURFACE_DESC desc;
        texture->GetLevelDesc(0, &desc);
        Quad quad;
        quad.source =
            source ? *source : RECT{0, 0, static_cast<LONG>(desc.Width), static_cast<LONG>(desc.Height)};
        quad.textureWidth = static_cast<float>(desc.Width);
        quad.textureHeight = static_cast<float>(desc.Height);
        quad.x = (position ? position->x : 0.0f) - (center ? center->x : 0.0f);
        quad.y = (position ? position->y : 0.0f) - (center ? center->y : 0.0f);
        quad.z = (position ? position->z : 0.0f) - (center ? center->z : 0.0f);
        quad.color = color;
        quad.texture = texture;
        texture->AddRef();
        queue_.push_back(quad);
        return D3D_OK;
    }

    HRESULT Flush() override {
        if (!begun_) return D3DERR_INVALIDCALL;
        if (queue_.empty()) return D3D_OK;
        if (flags_ & D3DXSPRITE_SORT_TEXTURE) {
            std::stable_sort(queue_.begin(), queue_.end(),
                             [](const Quad& a, const Quad& b) { return a.texture < b.texture; });
        }
        const HRESULT hr = DrawQueue();
        for (Quad& quad : queue_)
            SafeRelease(quad.texture);
        queue_.clear();
        return hr;
    }

    HRESULT End() override {
        if (!begun_) return D3DERR_INVALIDCALL;
        const HRESULT hr = Flush();
        begun_ = false;
        return hr;
    }

    HRESULT OnLostDevice() override {
        SafeRelease(buffer_);
        return D3D_OK;
    }
    HRESULT OnResetDevice() override { return D3D_OK; }

private:
    struct Quad {
        RECT source;
        float textureWidth = 1.0f;
        float textureHeight = 1.0f;
        float x = 0.0f;
        float y = 0.0f;
        float z = 0.0f;
        D3DCOLOR color = 0;
        IDirect3DTexture9* texture = nullptr;
    };
    struct Vertex {
        float x, y, z;
        D3DCOLOR color;
        float u, v, mu, mv;
    };

    bool EnsureBuffer(UINT quads) {
        if (buffer_ && capacity_ >= quads) return true;
        SafeRelease(buffer_);
        capacity_ = std::max<UINT>(quads, 64);
        return SUCCEEDED(device_->CreateVertexBuffer(capacity_ * 6 * sizeof(Vertex),
                                                     D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC, 0x242,
                                                     D3DPOOL_DEFAULT, &buffer_, nullptr));
    }

    HRESULT DrawQueue() {
        const UINT count = static_cast<UINT>(queue_.size());
        if (!EnsureBuffer(count)) return D3DERR_OUTOFVIDEOMEMORY;
        Vertex* vertices = nullptr;
        if (FAILED(buffer_->Lock(0, count * 6 * sizeof(Vertex), reinterpret_cast<void**>(&vertices),
                                 D3DLOCK_DISCARD)))
            return D3DERR_INVALIDCALL;
        for (UINT i = 0; i < count; ++i) {
            const Quad& q = queue_[i];
            // Pixel corners sit half a pixel before pixel centres.
            const float left = q.x - 0.5f;
            const float top = q.y - 0.5f;
            const float right = left + static_cast<float>(q.source.right - q.source.left);
            const float bottom = top + static_cast<float>(q.source.bottom - q.source.top);
            const float u0 = q.source.left / q.textureWidth;
            const float v0 = q.source.top / q.textureHeight;
            const float u1 = q.source.right / q.textureWidth;
            const float v1 = q.source.bottom / q.textureHeight;
            const Vertex corners[6] = {
                {left, top, q.z, q.color, u0, v0, 0, 0},     {right, top, q.z, q.color, u1, v0, 0, 0},
                {left, bottom, q.z, q.color, u0, v1, 0, 0},  {right, top, q.z, q.color, u1, v0, 0, 0},
                {right, bottom, q.z, q.color, u1, v1, 0, 0}, {left, bottom, q.z, q.color, u0, v1, 0, 0}};
            std::copy(std::begin(corners), std::end(corners), vertices + i * 6);
        }
        buffer_->Unlock();

        SavedState saved(device_);
        D3DVIEWPORT9 viewport;
        device_->GetViewport(&viewport);
        D3DXMATRIX identity;
        D3DXMatrixIdentity(&identity);
        D3DXMATRIX projection;
        D3DXMatrixOrthoOffCenterLH(&projection, 0.0f, static_cast<float>(viewport.Width),
                                   static_cast<float>(viewport.Height), 0.0f, 0.0f, 1.0f);
        device_->SetTransform(D3DTS_WORLD, &identity);
        device_->SetTransform(D3DTS_VIEW, &identity);
        device_->SetTransform(D3DTS_PROJECTION, &projection);
        if (flags_ & D3DXSPRITE_ALPHABLEND) {
            device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
            device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
            device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
            device_->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
            device_->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
            device_->SetRenderState(D3DRS_ALPHAREF, 0);
        }
        device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        device_->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
        device_->SetFVF(0x242);
        device_->SetStreamSource(0, buffer_, 0, sizeof(Vertex));
        UINT start = 0;
        while (start < count) {
            UINT end = start + 1;
            while (end < count && queue_[end].texture == queue_[start].texture)
                ++end;
            device_->SetTexture(0, queue_[start].texture);
            device_->DrawPrimitive(D3DPT_TRIANGLELIST, start * 6, (end - start) * 2);
            start = end;
        }
        return D3D_OK;
    }

    // The states the sprite changes, put back when it has drawn.
    class SavedState {
    public:
        explicit SavedState(IDirect3DDevice9* device) : device_(device) {
            for (auto& [state, value] : renderStates_)
                device_->GetRenderState(state, &value);
            device_->GetTextureStageState(0, D3DTSS_COLOROP, &colorOp0_);
            device_->GetTextureStageState(0, D3DTSS_ALPHAOP, &alphaOp0_);
            device_->GetTextureStageState(1, D3DTSS_COLOROP, &colorOp1_);
            device_->GetTransform(D3DTS_WORLD, &world_);
            device_->GetTransform(D3DTS_VIEW, &view_);
            device_->GetTransform(D3DTS_PROJECTION, &projection_);
            device_->GetTexture(0, &texture_);
            device_->GetFVF(&fvf_);
            device_->GetStreamSource(0, &stream_, &offset_, &stride_);
        }
        ~SavedState() {
            for (auto& [state, value] : renderStates_)
                device_->SetRenderState(state, value);
            device_->SetTextureStageState(0, D3DTSS_COLOROP, colorOp0_);
            device_->SetTextureStageState(0, D3DTSS_ALPHAOP, alphaOp0_);
            device_->SetTextureStageState(1, D3DTSS_COLOROP, colorOp1_);
            device_->SetTransform(D3DTS_WORLD, &world_);
            device_->SetTransform(D3DTS_VIEW, &view_);
            device_->SetTransform(D3DTS_PROJECTION, &projection_);
            device_->SetTexture(0, texture_);
            SafeRelease(texture_);
            device_->SetFVF(fvf_);
            device_->SetStreamSource(0, stream_, offset_, stride_);
            SafeRelease(stream_);
        }
        SavedState(const SavedState&) = delete;
        SavedState& operator=(const SavedState&) = delete;

    private:
        IDirect3DDevice9* device_;
        std::pair<D3DRENDERSTATETYPE, DWORD> renderStates_[7] = {
            {D3DRS_ALPHABLENDENABLE, 0}, {D3DRS_SRCBLEND, 0},  {D3DRS_DESTBLEND, 0},
            {D3DRS_ALPHATESTENABLE, 0},  {D3DRS_ALPHAFUNC, 0}, {D3DRS_ALPHAREF, 0},
            {D3DRS_CULLMODE, 0}};
        DWORD colorOp0_ = 0;
        DWORD alphaOp0_ = 0;
        DWORD colorOp1_ = 0;
        D3DMATRIX world_;
        D3DMATRIX view_;
        D3DMATRIX projection_;
        IDirect3DBaseTexture9* texture_ = nullptr;
        DWORD fvf_ = 0;
        IDirect3DVertexBuffer9* stream_ = nullptr;
        UINT offset_ = 0;
        UINT stride_ = 0;
    };

    IDirect3DDevice9* device_;
    IDirect3DVertexBuffer9* buffer_ = nullptr;
    UINT capacity_ = 0;
    bool begun_ = false;
    DWORD flags_ = 0;
    std::vector<Quad> queue_;
};

} // namespace

} // namespace d3d9

HRESULT D3DXCreateFontW(IDirect3DDevice9* device, INT height, UINT width, UINT weight, UINT mipLevels,
                        BOOL italic, DWORD charSet, DWORD outputPrecision, DWORD quality,
                        DWORD pitchAndFamily, LPCWSTR faceName, ID3DXFont** font) {
    if (!device || !font || !faceName) return D3DERR_INVALIDCALL;
    *font = nullptr;
    const WString face(faceName);
    // A font description holds at most LF_FACESIZE - 1 characters of face name.
    if (face.size() >= static_cast<std::size_t>(LF_FACESIZE)) return D3DERR_INVALIDCALL;
    auto opened =
        win32::FontFace::Open(WideToUtf8(face), static_cast<int>(weight), italic != FALSE, height, nullptr);
    if (!opened) return D3DXERR_INVALIDDATA;
    D3DXFONT_DESCW desc;
    desc.Height = height;
    desc.Width = width;
    desc.Weight = weight;
    desc.MipLevels = mipLevels;
    desc.Italic = italic;
    desc.CharSet = static_cast<BYTE>(charSet);
    desc.OutputPrecision = static_cast<BYTE>(outputPrecision);
    desc.Quality = static_cast<BYTE>(quality);
    desc.PitchAndFamily = static_cast<BYTE>(pitchAndFamily);
    std::copy(face.begin(), face.end(), desc.FaceName);
    *font = new d3d9::D3DXFontImpl(device, std::move(opened), desc);
    return D3D_OK;
}

HRESULT D3DXCreateSprite(IDirect3DDevice9* device, ID3DXSprite** sprite) {
    if (!device || !sprite) return D3DERR_INVALIDCALL;
    *sprite = new d3d9::D3DXSpriteImpl(device);
    return D3D_OK;
}
