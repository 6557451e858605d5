// The skeleton runtime's reader on bad descriptions and atlases, and the
// animation state's signals, without a drawing context.
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/dyn/Json.h"
#include "platform/gpu/ConcreteTexture.h"
#include "platform/media/AnimationState.h"
#include "platform/media/SkeletonData.h"

namespace {

using namespace pf::media;

// Feeds small hand-written atlases and JSON descriptions to the skeleton reader, then plays one
// animation through AnimationState. This atlas has one page of 16 by 16 and one usable line,
// region a; the others lack numbers, name an unknown page or are a comment. read() builds skeleton
// data over that atlas, so a part can be drawn only from region a. The playback test goes on from
// the data to a state and a skeleton, where update moves time and apply writes the pose.
std::shared_ptr<SkeletonAtlas> atlas() {
    std::map<std::string, std::shared_ptr<pf::gpu::Texture>> pages{{"page", std::make_shared<pf::gpu::ConcreteTexture>(16, 16)}};
    return std::make_shared<SkeletonAtlas>("region a page 0 0 4 4\nregion broken page x\nregion b nowhere 0 0 1 1\n# c\n",
                                           pages);
}

std::shared_ptr<SkeletonData> read(const std::string& text) {
    AtlasAttachmentLoader loader(atlas());
    return SkeletonJson(loader).readSkeletonData(pf::Value(text));
}

TEST(SkeletonRuntime, anAtlasKeepsOnlyWholeLinesOnKnownPages) {
    auto a = atlas();
    EXPECT_EQ(a->regionCount(), 1u);
    ASSERT_NE(a->findRegion("a"), nullptr);
    EXPECT_EQ(a->findRegion("a")->rect.width, 4);
    a->dispose();
    // Disposing keeps the region entry and clears its page, so code that holds a region has to
    // check the page.
    EXPECT_EQ(a->findRegion("a")->page, nullptr);
}

TEST(SkeletonRuntime, unreadableDescriptionsThrowAReadableError) {
    // After the two unreadable texts come a parent named before its own bone, a slot on an unknown
    // bone, a move for an unknown bone and a repeated bone name.
    for (const char* text : {"not json", "{}", R"({"bones":[{"name":"b","parent":"later"},{"name":"later"}]})",
                             R"({"bones":[{"name":"r"}],"slots":[{"name":"s","bone":"none"}]})",
                             R"({"bones":[{"name":"r"}],"moves":{"m":{"bones":{"ghost":{"rot":[[0,1]]}}}}})",
                             R"({"bones":[{"name":"r"},{"name":"r"}]})"}) {
        EXPECT_THROW(read(text), std::runtime_error) << text;
    }
}

TEST(SkeletonRuntime, partsOnMissingRegionsOrWithBadTrianglesAreLeftOut) {
    auto data = read(R"({"bones":[{"name":"r"}],"slots":[{"name":"s","bone":"r","show":"ok"}],
        "skins":{"default":{"s":{"ok":{"region":"a"},"lost":{"region":"b"},
          "mesh":{"kind":"mesh","region":"a","vertices":[0,0,1,0,0,1],"uvs":[0,0,1,0,0,1],"triangles":[0,1,9]}}}}})");
    EXPECT_NE(data->attachment(0, "ok"), nullptr);
    EXPECT_EQ(data->attachment(0, "lost"), nullptr);
    // Three vertices allow the indices 0 to 2, so the 9 in the triangle list rules the mesh out.
    EXPECT_EQ(data->attachment(0, "mesh"), nullptr);
}

TEST(SkeletonRuntime, aPlayOnceAnimationCompletesOnceAndAnEventAtItsEndFires) {
    auto data = read(R"({"bones":[{"name":"r"}],"moves":{"m":{"bones":{"r":{"x":[[0,0],[1,10]]}},
        "events":[{"t":1,"name":"end"}]}}})");
    AnimationState state(std::make_shared<AnimationStateData>(data));
    Skeleton skeleton(data);
    std::vector<std::string> got;
    state.onEvent.add([&](int, const EventData& e) { got.push_back(e.name); });
    state.onComplete.add([&](int) { got.push_back("complete"); });
    ASSERT_FALSE(state.setAnimationByName(0, "missing", false));
    ASSERT_TRUE(state.setAnimationByName(0, "m", false));
    // Six updates of 0.25 make 1.5 s against a length of 1 s. The end is reached on the fourth,
    // and the last two must not signal again.
    for (int i = 0; i < 6; ++i) state.update(0.25);
    EXPECT_EQ(got, (std::vector<std::string>{"end", "complete"}));
    state.apply(skeleton);
    EXPECT_EQ(skeleton.findBone("r")->x, 10);
}

}  // namespace
