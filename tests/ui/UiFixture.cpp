// The UI tests' fixture.
#include "UiFixture.h"

#include <filesystem>

#include "bundle/layers/LayerGpuManager.h"
#include "bundle/map/PointerTracker.h"
#include "bundle/tools/SpriteControlHooks.h"
#include "core/GpuRuntimeLayer.h"
#include "platform/dyn/Array.h"
#include "platform/gpu/TouchProcessor.h"
#include "ui/ImageNum.h"
#include "ui/MyMouseEventGpu.h"
#include "ui/UiHooks.h"

// Sets the UI hooks and the default bundle name up around the base fixture, and gives the tests
// their input and content. A touch is queued on the current GPU layer and followed by one frame;
// taps and drags are sequences of such touches. Bundles are written below the test's own package
// folder and then loaded through what ImageNum::addSource returns. The base set-up runs first and
// the base teardown last, so the static state is cleared while the base environment still stands.
void UiFixture::SetUp() {
    SourceFixture::SetUp();
    UiHooks::install();
    ImageNum::SWFDefault = "SWF_Default";
}

void UiFixture::TearDown() {
    ImageNum::removeNeed缓存(std::nullopt);
    SpriteControlHooks::clear();
    PointerTracker::make = nullptr;
    SourceFixture::TearDown();
}

pf::gpu::Sprite& UiFixture::view() { return *LayerGpuManager::instance->LayerView; }

void UiFixture::touch(pf::gpu::TouchPhase phase, double x, double y, int id) {
    auto* layer = dynamic_cast<GpuRuntimeLayer*>(Config::NowGpu.get());
    // A fatal assertion returns from this method alone, so a calling tap or drag goes on to its
    // next touch.
    ASSERT_NE(layer, nullptr);
    layer->gpu().touchProcessor().enqueue(id, phase, x, y);
    step();
}

void UiFixture::tap(double x, double y) {
    touch(pf::gpu::TouchPhase::Began, x, y);
    touch(pf::gpu::TouchPhase::Ended, x, y);
}

void UiFixture::drag(double x0, double y, std::initializer_list<double> xs) {
    touch(pf::gpu::TouchPhase::Began, x0, y);
    // With no steps given, the release falls on x0 and the drag amounts to a tap.
    double last = x0;
    for (double x : xs) {
        touch(pf::gpu::TouchPhase::Moved, x, y);
        last = x;
    }
    touch(pf::gpu::TouchPhase::Ended, last, y);
}

void UiFixture::loadBundle(const pf::test::BundleBuilder& bundle) {
    std::filesystem::path folder = dir / "app" / "assets" / "FrontSource" / bundle.name();
    std::filesystem::create_directories(folder);
    bundle.write(folder);
    load(ImageNum::addSource(bundle.name()));
}

std::string UiFixture::imageClip(int frames) {
    const std::string img =
        R"({"type": "img", "url": "img_a", "index": 0, "name": "", "x": 0, "y": 0, "sx": 1, "sy": 1, )"
        R"("skewx": 0, "skewy": 0, "alpha": 1})";
    std::string out = R"({"frames": [)";
    // The comma goes before each frame but the first: two frames give [[img], [img]], none an
    // empty list.
    for (int f = 0; f < frames; ++f) out += (f ? ", [" : "[") + img + "]";
    return out + R"(], "labels": [], "objCount": {"img_a": ["img", 1]}})";
}

std::string UiFixture::place(const std::string& type, const std::string& url, const std::string& name, int x, int y) {
    return R"({"type": ")" + type + R"(", "url": ")" + url + R"(", "name": ")" + name + R"(", "x": )" +
           std::to_string(x) + R"(, "y": )" + std::to_string(y) +
           R"(, "sx": 1, "sy": 1, "skewx": 0, "skewy": 0, "alpha": 1})";
}
