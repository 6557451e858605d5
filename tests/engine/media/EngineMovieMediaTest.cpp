// Engine clips with the app's media layer installed: a frame's text record
// becomes an engine text element that follows the record's text, and a
// nested clip named "kbook…" becomes a book.
#include <gtest/gtest.h>

#include "../movie/MovieClipFixture.h"
#include "engine/media/EngineMovieMedia.h"
#include "engine/media/KBookMovieClip.h"
#include "engine/text/KTextField.h"

namespace {

class EngineMovieMediaTest : public MovieClipFixture {
protected:
    void SetUp() override {
        MovieClipFixture::SetUp();
        EngineMovieMedia::install();
    }
    void TearDown() override {
        KMovieClip::installMedia(nullptr);
        MovieClipFixture::TearDown();
    }
};

TEST_F(EngineMovieMediaTest, textRecordsBecomeTextElementsThatFollowTheirFrames) {
    pf::test::KmcBuilder b("texts");
    b.symbol("title").frames(2).layer({pf::test::KmcBuilder::text("一", 120, 40), pf::test::KmcBuilder::text("二", 120, 40)});
    pf::Value lib = load(b);
    auto clip = KMovieClip::create(lib, "title");
    clip->stop();
    ASSERT_FALSE(clip->layerObj().empty());
    auto tf = std::dynamic_pointer_cast<KTextField>(clip->layerObj()[0].tf);
    ASSERT_TRUE(tf);
    EXPECT_EQ(tf->parent(), clip.get());
    EXPECT_EQ(tf->text(), "一");
    runtime.advance(1);  // a clip acts once a millisecond
    clip->gotoAndStop(1);
    ASSERT_EQ(clip->totalFrame(), 2);
    ASSERT_EQ(clip->currentFrame(), 1);
    // The same element shows the next record's text.
    EXPECT_EQ(clip->layerObj()[0].tf, tf);
    EXPECT_EQ(tf->text(), "二");
    clip->dispose();
}

TEST_F(EngineMovieMediaTest, aNestedClipNamedKbookBecomesABook) {
    pf::test::KmcBuilder b("books");
    b.symbol("page").layer({pf::test::KmcBuilder::key("img_a").name("left")});
    b.symbol("shelf").layer({pf::test::KmcBuilder::key("page").name("kbook_story")});
    pf::Value lib = load(b);
    auto clip = KMovieClip::create(lib, "shelf");
    ASSERT_FALSE(clip->layerObj().empty());
    EXPECT_TRUE(std::dynamic_pointer_cast<KBookMovieClip>(clip->layerObj()[0].mc));
    clip->dispose();
}

}  // namespace
