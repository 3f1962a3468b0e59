// The engine started offscreen (EGL, no display) the way vyl_render_scene starts it, for tests
// and the fuzz target of scene loading: scene text is read as that tool reads a scene file (the
// root's "Resources" into the asset catalog, its other elements the objects of a new scene
// root), then updated and drawn. Free of the test framework, so the fuzz target can use it.
#pragma once

#include <memory>
#include <string>

#include "platform/d3d9/EglContextProvider.h"

class qrObject;

namespace test {

class SceneHarness {
public:
    // The engine at width x height; Ok() says whether it started.
    explicit SceneHarness(int width = 64, int height = 48);
    ~SceneHarness();
    SceneHarness(const SceneHarness&) = delete;
    SceneHarness& operator=(const SceneHarness&) = delete;

    bool Ok() const { return ok_; }
    // Replaces the scene root with the objects of `text`; false with the parser's message in
    // Error() when the text is not XML (the previous scene is dropped either way).
    bool Load(const std::string& text);
    // `frames` updates of a thirtieth of a second each, then one frame drawn.
    void Run(int frames);
    // Drops the scene (its objects let go of their assets).
    void Clear();
    qrObject* Root() const;
    const std::string& Error() const { return error_; }

private:
    class App;

    d3d9::EglContextProvider context_;
    std::unique_ptr<App> app_;
    std::string error_;
    bool ok_ = false;
};

} // namespace test
