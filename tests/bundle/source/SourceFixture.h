#pragma once
// The resource manager on a real headless GPU layer: file roots in a fresh
// temporary folder (app/ for the package, storage/ for updated copies), the
// core's seams wired, the bus's "加载进度" events recorded with the frame
// they came in, and helpers to write pictures, bundles and the version map.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../layers/DisplayFixture.h"
#include "bundle/source/MySourceManager.h"
#include "bundle/source/MySourceManager_App.h"
#include "platform/dyn/Fn.h"
#include "platform/io/Roots.h"
#include "support/TempDir.h"

namespace pf::test {
class BundleBuilder;
}  // namespace pf::test

class SourceFixture : public DisplayFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    MyEventManager& bus();
    MySourceManager& sm() { return MySourceManager::getInstance(); }
    MySourceManager_App& app() { return MySourceManager::getInstance().app(); }
    // Runs frames until `done` holds; false after `frames` frames.
    bool stepUntil(const std::function<bool()>& done, int frames = 200);
    void step(int frames = 1);
    // Adds a list and runs frames until its callback ran.
    void load(const pf::Value& list);

    void writeApp(const std::string& name, const std::string& bytes) const;
    void writeStorage(const std::string& name, const std::string& bytes) const;
    static std::string png(std::uint32_t argb = 0xFFFF0000, int size = 4);
    // A builder-made movie library named after the file.
    static std::string kmc(const std::string& file);
    // A bundle with one image "img_a" in `folder` (relative to the root).
    void writeBundle(bool storage, const std::string& folder, const std::string& name) const;
    // The builder's bundle in `folder`, as the package or the update store keeps it.
    void writeBundle(const pf::test::BundleBuilder& bundle, bool storage, const std::string& folder) const;
    // The version map: every id at version 1.
    void writeVersions(const std::vector<std::string>& ids) const;

    struct Progress {
        int frame;
        pf::Value value;
    };
    pf::test::TempDir dir;
    std::vector<Progress> progress;
    int frame = 0;

private:
    pf::io::Roots savedRoots_;
    pf::Fn listener_;
};
