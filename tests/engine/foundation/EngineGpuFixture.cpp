// The engine fixture with a headless GPU runtime.
#include "EngineGpuFixture.h"

#include <sstream>

#include "platform/gpu/Image.h"
#include "platform/gpu/Stage.h"

// Runs engine tests on a headless GPU context. Setup builds the GPU runtime on the base fixture's
// runtime, show() puts one texture on a cleared stage and reads it back through frame(), and
// load() queues a library and steps the engine until the callback has stored its result.
void EngineGpuFixture::SetUp() {
    EngineFixture::SetUp();
    runtime.setHeadless(true);
    pf::gpu::GpuRuntime::Options o;
    o.stageWidth = kStageSize;
    o.stageHeight = kStageSize;
    o.skipUnchangedFrames = false;
    gpu_ = std::make_unique<pf::gpu::GpuRuntime>(runtime, nullptr, o);
    ASSERT_TRUE(gpu_->isValid()) << "no headless GPU context: " << gpu_->error();
    gpu_->start();
}

void EngineGpuFixture::TearDown() {
    // The engine goes down while gpu_ still exists. The check covers a setup that stopped before
    // making it.
    EngineFixture::TearDown();
    if (gpu_) gpu_->dispose();
    gpu_.reset();
}

std::shared_ptr<pf::gpu::BitmapData> EngineGpuFixture::frame() {
    auto bmp = gpu().drawToBitmap();
    EXPECT_TRUE(bmp != nullptr);
    if (!bmp) bmp = std::make_shared<pf::gpu::BitmapData>(kStageSize, kStageSize);
    return bmp;
}

std::shared_ptr<pf::gpu::BitmapData> EngineGpuFixture::show(const std::shared_ptr<pf::gpu::Texture>& texture) {
    gpu().stage().removeChildren(0, -1, true);
    gpu().stage().setColor(0x000000);
    if (texture) gpu().stage().addChild(std::make_shared<pf::gpu::Image>(texture));
    auto bmp = frame();
    gpu().stage().removeChildren(0, -1, true);
    return bmp;
}

pf::Value EngineGpuFixture::load(const std::string& name, const pf::Value& par) {
    // The callback shares ownership of the list, so an answer arriving after load() has given up
    // still writes to live memory.
    auto got = std::make_shared<std::vector<pf::Value>>();
    assets().addLoad(name, pf::Value::null(),
                     pf::Fn::make([got](const pf::Value& obj, const pf::Value&) { got->push_back(obj); }),
                     pf::Value::null(), par);
    assets().loadStart();
    stepUntil([&] { return !got->empty(); });
    return got->empty() ? pf::Value::null() : got->front();
}
