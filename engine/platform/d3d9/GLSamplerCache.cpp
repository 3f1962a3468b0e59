// Sampler objects per distinct sampler state; see the header for why they are never edited.
#include "platform/d3d9/GLSamplerCache.h"

namespace d3d9 {

GLSamplerCache::~GLSamplerCache() {
    // The device clears the cache while its context is current; this only drops names.
    entries_.clear();
}

GLuint GLSamplerCache::Get(const SamplerKey& key, bool& cleared) {
    cleared = false;
    for (const Entry& entry : entries_)
        if (entry.key == key) return entry.sampler;
    if (entries_.size() >= kMaxSamplers) {
        Clear();
        cleared = true;
    }
    if (entries_.capacity() == 0) entries_.reserve(8);

    GLuint sampler = 0;
    glGenSamplers(1, &sampler);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, key.wrapS);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, key.wrapT);
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, key.minFilter);
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, key.magFilter);
    glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, ColorComponents(key.border).data());
    entries_.push_back({key, sampler});
    return sampler;
}

void GLSamplerCache::Clear() {
    for (const Entry& entry : entries_)
        glDeleteSamplers(1, &entry.sampler);
    entries_.clear();
}

} // namespace d3d9
