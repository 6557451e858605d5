#pragma once
// A headless GPU test with the bundle reader set up: one root for every
// bundle's update manager (stepped by hand, not by the stage), bundles built
// with the BundleBuilder and read back from real files, and the log lines
// the reader writes.
#include <memory>
#include <string>
#include <vector>

#include "GpuFixture.h"
#include "bundle/swf/Swf.h"
#include "support/BundleBuilder.h"
#include "support/TempDir.h"

namespace bundle_test {

class SwfFixture : public pf::gpu::test::GpuFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes the bundle, reads its files back and builds the Swf (null when
    // the callback got null); `calls` counts the callbacks.
    std::shared_ptr<Swf> load(const pf::test::BundleBuilder& builder, int* calls = nullptr);
    // One GPU frame for the bundles' update managers.
    static void enterFrame();

    pf::test::TempDir dir_;
    std::vector<std::string> logLines_;
};

}  // namespace bundle_test
