// Helpers of the archive tests: a fixture with the engine's asset types registered, a scratch
// working folder and a log capture, that writes archives as files or installs them as the
// embedded "CONTENT" resource.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "TestSupport.h"
#include "ZipBuilder.h"
#include "assets/qrAssetManager.h"
#include "assets/qrAssetTypeRegistry.h"
#include "core/ContentPath.h"
#include "platform/win32/Resources.h"

namespace test {

// Where a test's archive comes from.
enum class Source { kFile, kResource };

inline const char* SourceName(Source source) {
    return source == Source::kFile ? "file" : "resource";
}

class ArchiveFixture : public ::testing::Test {
protected:
    void SetUp() override { RegisterEngineAssetTypes(); }
    void TearDown() override {
        win32::RegisterResource("CONTENT", nullptr, 0);
        qrAssetManager::Destroy();
        SetContentFolder("");
    }

    // Makes `bytes` the embedded archive; they stay alive with the fixture.
    HRSRC InstallResource(const std::string& bytes) {
        resourceBytes_ = std::make_unique<std::string>(bytes);
        win32::RegisterResource("CONTENT", resourceBytes_->data(), resourceBytes_->size());
        return FindResource(nullptr, "CONTENT", RT_RCDATA);
    }

    ScopedWorkDir dir_;
    LogCapture log_;

private:
    std::unique_ptr<std::string> resourceBytes_;
};

} // namespace test
