// The bundle tests' fixture.
#include "SwfFixture.h"

#include "bundle/swf/SwfFiles.h"
#include "bundle/swf/SwfMovieClip.h"
#include "core/Config.h"
#include "platform/gpu/Event.h"
#include "platform/gpu/Sprite.h"
#include "platform/gpu/TextureStore.h"

namespace bundle_test {

// Runs before each test body and puts the reader's static settings back to known values, because
// tests such as the font and colour filter ones change them and the values would otherwise carry
// over.
void SwfFixture::SetUp() {
    GpuFixture::SetUp();
    Swf::init(std::make_shared<pf::gpu::Sprite>());
    SwfMovieClip::FPS_default = 30;
    SwfMovieClip::TimeFrame = 1000.0 / 30;
    Swf::DicFont = pf::Value::null();
    Swf::canShowColorFilter = true;
    Config::FunLog = pf::Fn::make([this](const std::string& line) { logLines_.push_back(line); });
}

void SwfFixture::TearDown() {
    // The log function captured this fixture, so it is dropped before the fixture and its
    // logLines_ go away.
    Config::FunLog = pf::Fn();
    GpuFixture::TearDown();
}

std::shared_ptr<Swf> SwfFixture::load(const pf::test::BundleBuilder& builder, int* calls) {
    builder.write(dir_.path());
    // Stays null when the callback hands over null, so a failed load shows up as a null return.
    std::shared_ptr<Swf> got;
    SwfFiles::open(dir_.path(), builder.name(), [&](const std::shared_ptr<Swf>& swf) {
        got = swf;
        if (calls) ++*calls;
    });
    if (got) got->SwfName = builder.name();
    return got;
}

void SwfFixture::enterFrame() { Swf::gpuRoot()->dispatchEventWith(pf::gpu::Event::kEnterFrame); }

}  // namespace bundle_test
