// Timing and start-up shared by the benchmarks: the engine's EGL context installed as the
// layer's provider, milliseconds per frame over a run of frames, and the median of several runs
// (rounds of both sides alternate, so the median shrugs off a busy moment); also the process's
// memory, and pictures encoded as PNG for the benches that bring their own.
#pragma once

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
#include <stb_image_write.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/d3d9/EglContextProvider.h"

// Creates the context and installs it; false, with a line naming the bench, when EGL has none.
inline bool InstallContext(d3d9::EglContextProvider& provider, const char* bench) {
    if (!provider.Create()) {
        std::fprintf(stderr, "bench %s: no EGL context: %s\n", bench, provider.Error().c_str());
        return false;
    }
    d3d9::SetContextProvider(&provider);
    return true;
}

// Each frame must finish its GL work (glFinish) before it returns, or the clock lies.
inline double TimeFrames(const std::function<void()>& frame, int count) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i)
        frame();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() /
           count;
}

inline double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The process's resident memory in KiB, from /proc; -1 when it cannot be read.
inline long ResidentKiB() {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) return -1;
    char line[256];
    long kib = -1;
    while (std::fgets(line, sizeof line, status)) {
        if (std::strncmp(line, "VmRSS:", 6) == 0) kib = std::strtol(line + 6, nullptr, 10);
    }
    std::fclose(status);
    return kib;
}

// Pixels given as bytes R, G, B, A, rows top first.
inline std::string EncodePng(int width, int height, const std::vector<unsigned char>& rgba) {
    std::string png;
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                                       static_cast<std::size_t>(size));
        },
        &png, width, height, 4, rgba.data(), width * 4);
    return png;
}
