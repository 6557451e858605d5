/*
 * Prepares and clears the engine state shared by the video tests, writes clips of given colours to
 * disk and logs event types in the order they arrive.
 */
#include "VideoFixture.h"

#include "engine/foundation/Util.h"
#include "engine/video/KStageVideo.h"
#include "engine/video/KVideoImage.h"
#include "platform/gpu/Event.h"
#include "support/VideoClipBuilder.h"

void VideoFixture::SetUp() {
    EngineGpuFixture::SetUp();
}

// The player is disposed while the runtime still runs, and two frames follow for its last work;
// the static hooks are reset after that so that they do not reach the next test.
void VideoFixture::TearDown() {
    Util::turnStage();
    if (KStageVideo* player = KStageVideo::instance()) player->dispose();
    step(2);
    KStageVideo::configure({});
    Util::newFile = nullptr;
    Util::instanceManage.clear();
    EngineGpuFixture::TearDown();
}

std::string VideoFixture::clip(const std::string& name, std::vector<std::uint32_t> colours, int width, int height) {
    pf::test::VideoClip c;
    c.colours = std::move(colours);
    c.width = width;
    c.height = height;
    const auto file = dir.path() / name;
    std::string error;
    EXPECT_TRUE(pf::test::writeVideoClip(file, c, &error)) << error;
    return file.string();
}

void VideoFixture::listen(pf::gpu::EventDispatcher& target, std::initializer_list<std::string_view> types) {
    for (auto type : types)
        target.addEventListener(type, [this](pf::gpu::Event& e) { events.push_back(std::string(e.type())); });
}
