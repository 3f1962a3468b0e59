// GL sampler objects for the sampler states Direct3D 9 sets, one object per distinct
// combination, made on first use and kept. Rebinding a ready sampler is cheap everywhere, while
// changing the parameters of a bound one between draws makes Mesa's software rasteriser rebuild
// its sampling state at great cost; code that switches clamping per draw relies on this.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/d3d9/GLCommon.h"

namespace d3d9 {

// The GL side of one stage's sampler states.
struct SamplerKey {
    GLint wrapS = 0;
    GLint wrapT = 0;
    GLint minFilter = 0;
    GLint magFilter = 0;
    std::uint32_t border = 0; // D3DCOLOR

    bool operator==(const SamplerKey& other) const = default;
};

class GLSamplerCache {
public:
    GLSamplerCache() = default;
    ~GLSamplerCache();
    GLSamplerCache(const GLSamplerCache&) = delete;
    GLSamplerCache& operator=(const GLSamplerCache&) = delete;

    // The sampler object for `key`, made when first asked for. `cleared` tells whether older
    // objects were deleted to make room (their names may come back for other states).
    GLuint Get(const SamplerKey& key, bool& cleared);
    // Deletes every sampler object (the context must be current).
    void Clear();

private:
    // A handful of combinations in practice; past this many, start over rather than grow.
    static constexpr std::size_t kMaxSamplers = 64;

    struct Entry {
        SamplerKey key;
        GLuint sampler = 0;
    };
    std::vector<Entry> entries_;
};

} // namespace d3d9
