// The composition of engine clip frames: slots reused per layer, records
// applied once, nested clips in step with their parent, names announced,
// the stand-ins of sections and masks reused per layer, bind displays.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "MovieClipFixture.h"
#include "engine/movie/KQuadSection.h"
#include "engine/movie/KSprite3D.h"
#include "engine/movie/LayerElements.h"
#include "platform/gpu/PixelMaskContainer.h"
#include "platform/gpu/Event.h"
#include "platform/gpu/Quad.h"

namespace {

using pf::test::KmcBuilder;

// Each test builds a small library with KmcBuilder, creates a clip from it and compares the
// objects in the layer slots before and after frame changes. Identity matters as much as position:
// a test keeps the shared pointer from frame 0 and expects the same object later, so a recreated
// element fails even when it looks right.
class ComposeTest : public MovieClipFixture {
protected:
    // Display name listeners belong to the KMovieClip class and not to one clip, so they would
    // still be called in the next test. They are removed before the base fixture tears down.
    void TearDown() override {
        for (int id : listeners) KMovieClip::removeDisplayNameListener(id);
        MovieClipFixture::TearDown();
    }
    // Steps and jumps a millisecond apart (a clip acts once a millisecond).
    void next(KMovieClip& clip) {
        runtime.advance(1);
        clip.nextFrame();
    }
    void stopAt(KMovieClip& clip, int frame) {
        runtime.advance(1);
        clip.gotoAndStop(frame);
    }
    // Ids returned by addDisplayNameListener. A test that registers a listener must push its id
    // here, or TearDown can't remove it.
    std::vector<int> listeners;
};

// Lists the direct children in child order as raw pointers, so one comparison checks both which
// objects are shown and how they are stacked. The pointers own nothing; the clip or the test must
// keep the objects alive.
std::vector<pf::gpu::DisplayObject*> kids(const KMovieClip& clip) {
    std::vector<pf::gpu::DisplayObject*> out;
    for (const auto& c : clip.children()) out.push_back(c.get());
    return out;
}

// Span counts the frames after the key, so span(3) fills all four frames of the first layer. The
// second layer shows img_b on frames 0 and 1 and img_c on 2 and 3, which makes frame 2 the one
// place where a slot changes its library item.
TEST_F(ComposeTest, twoLayersReuseTheirSlotsAndApplyOnlyChangedRecords) {
    KmcBuilder b("lib");
    b.symbol("root")
        .frames(4)
        .layer({KmcBuilder::key("img_a").span(3)})
        .layer({KmcBuilder::key("img_b").span(1), KmcBuilder::key("img_c").at(10, 0).span(1).move(-2, 0)});
    auto clip = KMovieClip::create(load(b));
    auto a = clip->layerObj()[0].img;
    auto second = clip->layerObj()[1].img;
    ASSERT_TRUE(a && second);
    EXPECT_EQ(kids(*clip), (std::vector<pf::gpu::DisplayObject*>{a.get(), second.get()}));
    // Kept to prove later that the slot's image was given another texture, since the object itself
    // is expected to stay the same.
    auto textureB = second->texture();
    // Code changes an element; an unchanged record does not undo it.
    a->setAlpha(0.3);
    struct Step {
        int frame;
        std::string link;
        double x;
    };
    // The move value is subtracted for each frame after the key: img_c starts at 10 on frame 2,
    // and on frame 3 it stands at 10 - (-2) = 12. Frame 1 is still inside img_b's span, so x stays
    // 0.
    for (const Step& s : {Step{1, "img_b", 0}, Step{2, "img_c", 10}, Step{3, "img_c", 12}}) {
        stopAt(*clip, s.frame);
        EXPECT_EQ(clip->layerObj()[0].img, a) << s.frame;
        EXPECT_EQ(clip->layerObj()[1].img, second) << s.frame;
        EXPECT_EQ(second->libName, s.link) << s.frame;
        EXPECT_EQ(second->x(), s.x) << s.frame;
        EXPECT_DOUBLE_EQ(a->alpha(), 0.3) << s.frame;
        EXPECT_EQ(clip->numChildren(), 2) << s.frame;
    }
    EXPECT_NE(second->texture(), textureB);
    // A goto-and-stop re-applies only the records that differ; a
    // goto-and-play re-applies every layer.
    stopAt(*clip, 1);
    EXPECT_DOUBLE_EQ(a->alpha(), 0.3);
    runtime.advance(1);
    // The clip already stands on frame 1, so no record differs here. The alpha set by code still
    // goes back to the record's 1, while the image object is kept.
    clip->gotoAndPlay(1);
    EXPECT_DOUBLE_EQ(a->alpha(), 1);
    EXPECT_EQ(clip->layerObj()[0].img, a);
}

// The middle layer holds the clip inner on frames 0 to 2 and other on frame 3. The top layer is
// empty on frame 1 alone. The nested image moves by 1 per frame, so its x tells which frame inner
// has composed.
TEST_F(ComposeTest, threeLayersKeepTheirDepthOrderWhenAnEmptyRecordTakesOneAway) {
    KmcBuilder b("lib");
    b.symbol("root")
        .frames(4)
        .frameTime(33)
        .layer({KmcBuilder::key("img_a").span(3)})
        .layer({KmcBuilder::key("inner").span(2), KmcBuilder::key("other")})
        .layer({KmcBuilder::key("img_c"), KmcBuilder::empty(), KmcBuilder::key("img_c").span(1)});
    b.symbol("inner").frames(3).frameTime(33).layer({KmcBuilder::key("img_b").span(2).move(-1, 0)});
    b.symbol("other").frames(1).layer({KmcBuilder::key("img_9")});
    auto clip = KMovieClip::create(load(b));
    auto a = clip->layerObj()[0].img;
    auto inner = clip->layerObj()[1].mc;
    // Held across the empty frame, so the test can tell a returning image from a new one.
    auto top = clip->layerObj()[2].img;
    ASSERT_TRUE(a && inner && top);
    EXPECT_EQ(kids(*clip), (std::vector<pf::gpu::DisplayObject*>{a.get(), inner.get(), top.get()}));
    EXPECT_EQ(inner->layerObj()[0].img->x(), 0);

    // The nested clip follows one parent frame behind: it was made and
    // composed in the millisecond of the parent's pass.
    next(*clip);
    EXPECT_EQ(kids(*clip), (std::vector<pf::gpu::DisplayObject*>{a.get(), inner.get()}));
    // The parent is on frame 1 now and inner still on 0. After the next step they are on 2 and 1,
    // which is why the nested image is then expected at x 1.
    EXPECT_EQ(inner->currentFrame(), 0);
    next(*clip);
    // The same image object comes back above the layers below it.
    EXPECT_EQ(clip->layerObj()[2].img, top);
    EXPECT_EQ(kids(*clip), (std::vector<pf::gpu::DisplayObject*>{a.get(), inner.get(), top.get()}));
    EXPECT_EQ(inner->currentFrame(), 1);
    EXPECT_EQ(inner->layerObj()[0].img->x(), 1);
    // Another symbol on the layer replaces the nested clip.
    next(*clip);
    auto other = clip->layerObj()[1].mc;
    ASSERT_NE(other, inner);
    // Replacing a nested clip disposes it, unlike the image in the top layer, which survives its
    // empty record. The test's shared pointer keeps the object readable after that.
    EXPECT_TRUE(inner->isDispose());
    EXPECT_EQ(other->mcName(), "other");
    EXPECT_EQ(kids(*clip), (std::vector<pf::gpu::DisplayObject*>{a.get(), other.get(), top.get()}));
}

// The symbol blank has frames but no layers, so nothing inside it can be composed. It must still
// be a real child at the record's position, and it must not hold up the parent's playback.
TEST_F(ComposeTest, aNestedClipWithoutContentIsPlacedAndItsParentGoesOn) {
    KmcBuilder b("lib");
    b.symbol("root").frames(3).frameTime(33).layer({KmcBuilder::key("blank").at(7, 9).span(2)});
    b.symbol("blank").frames(2).frameTime(33);
    auto clip = KMovieClip::create(load(b));
    auto blank = clip->layerObj()[0].mc;
    ASSERT_TRUE(blank);
    EXPECT_EQ(blank->parent(), clip.get());
    EXPECT_EQ(blank->x(), 7);
    EXPECT_EQ(blank->y(), 9);
    clip->play();
    std::vector<int> frames;
    for (int i = 0; i < 3; ++i) {
        // A tick of 40 ms is longer than the 33 ms frame time, so it can carry one step. The first
        // tick after play() still reports frame 0, hence 0, 1, 2 and not 1, 2, 3.
        tick(40);
        frames.push_back(clip->currentFrame());
    }
    EXPECT_EQ(frames, (std::vector<int>{0, 1, 2}));
}

// The hero record covers all three root frames and must be announced once, not once per frame. The
// sword record starts on frame 1 of inner, which runs one frame behind the root, so two root steps
// are needed to reach it.
TEST_F(ComposeTest, namedElementsAreAnnouncedOncePerRecordAndUpTheClipTree) {
    KmcBuilder b("lib");
    b.symbol("root")
        .frames(3)
        .frameTime(33)
        .layer({KmcBuilder::key("img_a").name("hero").span(2)})
        .layer({KmcBuilder::key("inner").span(2)});
    b.symbol("inner").frames(3).frameTime(33).layer(
        {KmcBuilder::key("img_b"), KmcBuilder::key("img_b").name("sword").span(1)});
    std::vector<std::string> global;
    listeners.push_back(
        KMovieClip::addDisplayNameListener([&](const std::shared_ptr<pf::gpu::DisplayObject>& d, double delay) {
            global.push_back(d->name() + "@" + std::to_string(static_cast<int>(delay)));
        }));
    // Throws on purpose: an exception in one listener must not stop the composition or keep the
    // other listener from its call.
    listeners.push_back(KMovieClip::addDisplayNameListener(
        [](const std::shared_ptr<pf::gpu::DisplayObject>&, double) { throw std::runtime_error("broken"); }));
    auto clip = KMovieClip::create(load(b));
    // Recording starts after create() has composed frame 0, so the event for hero is already past.
    // The one event expected below is that of sword, which reaches the root from the nested clip.
    record(*clip, {"mcName"});
    for (int f = 0; f < 2; ++f) next(*clip);
    // The failing function is called last and logs; the first still hears.
    EXPECT_EQ(global, (std::vector<std::string>{"hero@0", "sword@0"}));
    EXPECT_EQ(events, (std::vector<std::string>{"mcName"}));
    EXPECT_EQ(clip->getChildByName("hero"), clip->layerObj()[0].img);
    events.clear();
    // Flushing sends the clip's own event again for both named elements now shown, hero and sword.
    // The class-wide listeners are not called again, so the global list stays at two entries.
    clip->flushMCNameListener();
    EXPECT_EQ(events, (std::vector<std::string>{"mcName", "mcName"}));
    EXPECT_EQ(global.size(), 2u);
}

TEST_F(ComposeTest, aPieSectionStaysOneObjectWhileItsLayerMoves) {
    KmcBuilder b("lib");
    b.symbol("root")
        .frames(3)
        .frameTime(33)
        .layer({KmcBuilder::key("img_a").name("圆形遮罩").span(2).move(-1, 0)})
        .layer({KmcBuilder::key("inner").name("圆形遮罩_clip").span(2).move(0, -1)});
    b.symbol("inner").frames(1).layer({KmcBuilder::key("img_b")});
    auto clip = KMovieClip::create(load(b));
    auto section = std::dynamic_pointer_cast<KQuadSection>(clip->layerDisplay(0));
    auto wrapper = std::dynamic_pointer_cast<KQuadSectionMovieClip>(clip->layerDisplay(1));
    ASSERT_TRUE(section && wrapper);
    EXPECT_EQ(section->name(), "圆形遮罩");
    EXPECT_EQ(wrapper->mc, clip->layerObj()[1].mc.get());
    EXPECT_EQ(wrapper->texture(), nullptr);
    section->ratio(0.5);
    wrapper->ratio(0.25);
    for (int f = 1; f < 3; ++f) {
        next(*clip);
        EXPECT_EQ(clip->layerDisplay(0), section) << f;
        EXPECT_EQ(clip->layerDisplay(1), wrapper) << f;
        EXPECT_EQ(clip->numChildren(), 2) << f;
        EXPECT_EQ(section->x(), f) << f;
        EXPECT_EQ(wrapper->y(), f) << f;
        // Guards against the nested clip being wrapped a second time when the layer is composed
        // again.
        EXPECT_EQ(wrapper->numChildren(), 1) << f;
        EXPECT_DOUBLE_EQ(section->ratio(), 0.5) << f;
        EXPECT_DOUBLE_EQ(wrapper->ratio(), 0.25) << f;
    }
}

// The mask image sits in a wrap that has no parent and serves as the pixel mask of a holder. The
// holder takes the masked image's place in the clip, so the clip has two children for three
// layers: the holder and img_c.
TEST_F(ComposeTest, maskContainersAreMadeOncePerLayerAndNeverNest) {
    KmcBuilder b("lib");
    b.symbol("root")
        .frames(3)
        .layer({KmcBuilder::key("img_a").name("m_mask").span(2).move(-1, 0)})
        .layer({KmcBuilder::key("img_b").span(2).move(0, -1)})
        .layer({KmcBuilder::key("img_c")});
    auto clip = KMovieClip::create(load(b));
    const auto& slots = clip->layerObj();
    auto holder = slots[1].maskHolder;
    auto wrap = slots[0].maskWrap;
    ASSERT_TRUE(holder && wrap);
    EXPECT_EQ(holder->pixelMask(), wrap);
    EXPECT_EQ(slots[0].img->parent(), wrap.get());
    EXPECT_EQ(wrap->parent(), nullptr);
    EXPECT_EQ(slots[1].img->parent(), holder.get());
    // Exactly one following element is masked.
    EXPECT_EQ(slots[2].img->parent(), clip.get());
    EXPECT_FALSE(slots[2].maskHolder);
    for (int f = 1; f < 3; ++f) {
        next(*clip);
        EXPECT_EQ(slots[1].maskHolder, holder);
        EXPECT_EQ(slots[0].maskWrap, wrap);
        EXPECT_EQ(holder->parent(), clip.get());
        EXPECT_EQ(holder->numChildren(), 1);
        EXPECT_EQ(holder->pixelMask(), wrap);
        // The layer's movement is applied to the image inside the holder: with move(0, -1) its y
        // equals the frame number.
        EXPECT_EQ(slots[1].img->y(), f);
        EXPECT_EQ(clip->numChildren(), 2);
    }
}

// One row of the table: the name given to the lowest layer, how many of the three layers above it
// must be masked, and whether the mask is set directly on the images (plain) or through holders.
struct MaskCount {
    const char* name;
    int masked;
    bool plain;
};

class MaskNames : public ComposeTest, public ::testing::WithParamInterface<MaskCount> {};

TEST_P(MaskNames, tellHowManyFollowingElementsAreMaskedAndHow) {
    const MaskCount& c = GetParam();
    KmcBuilder b("lib");
    // The returned symbol must write through to the builder, because the three further layers are
    // added to it after this statement and load(b) has to see them.
    auto root = b.symbol("root").frames(1).layer({KmcBuilder::key("img_a").name(c.name)});
    for (int i = 0; i < 3; ++i) root.layer({KmcBuilder::key("img_b")});
    auto clip = KMovieClip::create(load(b));
    int masked = 0;
    for (int i = 1; i <= 3; ++i) {
        const auto& slot = clip->layerObj()[static_cast<std::size_t>(i)];
        // A plain mask is recognised by the image pointing straight at the lowest layer's image,
        // other masks by a holder in the slot. Counting just the expected kind makes a row fail
        // when the wrong kind is used.
        if (c.plain) masked += slot.img->mask() == clip->layerObj()[0].img;
        else masked += slot.maskHolder != nullptr;
    }
    EXPECT_EQ(masked, c.masked) << c.name;
}

// A digit after _mask gives the number of masked elements, and without one it is 1. The ending jpg
// selects the plain kind; other letters, as in a_maskxy, change nothing.
INSTANTIATE_TEST_SUITE_P(Table, MaskNames,
                         ::testing::Values(MaskCount{"a_mask", 1, false}, MaskCount{"a_mask2", 2, false},
                                           MaskCount{"a_maskjpg", 1, true}, MaskCount{"a_maskxy", 1, false},
                                           MaskCount{"a_mask3", 3, false}));

// The first layer has a rotationY record on frames 0 and 1 and a flat one on frame 2. In the first
// case the box carries position and rotation and the image is its child; in the second the image
// returns to the clip.
TEST_F(ComposeTest, aThreeDPlacementUsesOneContainerPerLayerAndLeavesItWithoutOne) {
    KmcBuilder b("lib");
    b.symbol("root")
        .frames(3)
        .layer({KmcBuilder::key("img_a").at(4, 5).set("rotationY", 0.5).span(1), KmcBuilder::key("img_a")})
        .layer({KmcBuilder::key("img_b").span(2)});
    auto clip = KMovieClip::create(load(b));
    auto box = clip->layerObj()[0].sp3d;
    ASSERT_TRUE(box);
    auto img = clip->layerObj()[0].img;
    EXPECT_EQ(img->parent(), box.get());
    EXPECT_EQ(box->parent(), clip.get());
    // The box must take the layer's own depth below img_b, and the image must get index 0 back
    // when it leaves the box.
    EXPECT_EQ(clip->getChildIndex(box.get()), 0);
    EXPECT_DOUBLE_EQ(box->rotationY(), 0.5);
    EXPECT_EQ(box->x(), 4);
    EXPECT_EQ(box->img_depth(), 0);
    next(*clip);
    EXPECT_EQ(clip->layerObj()[0].sp3d, box);
    next(*clip);
    EXPECT_EQ(box->parent(), nullptr);
    EXPECT_EQ(img->parent(), clip.get());
    EXPECT_EQ(clip->getChildIndex(img.get()), 0);
    // The emptied box is detached but not disposed, so the layer can use it again for a later 3D
    // record.
    EXPECT_FALSE(box->isDisposed());
    EXPECT_EQ(box->element(), nullptr);
}

// Both records show the same image object. The second has no name, so the old one must be cleared,
// or a lookup by ok_btn would still find an element that no longer carries it.
TEST_F(ComposeTest, buttonNamesMakeButtonsAndAReusedElementLosesAnOldName) {
    KmcBuilder b("lib");
    b.symbol("root").frames(2).layer({KmcBuilder::key("img_a").name("ok_btn"), KmcBuilder::key("img_b")});
    auto clip = KMovieClip::create(load(b));
    auto img = clip->layerObj()[0].img;
    EXPECT_TRUE(img->hasEventListener(pf::gpu::Event::kTouch));
    EXPECT_EQ(img->name(), "ok_btn");
    next(*clip);
    EXPECT_EQ(clip->layerObj()[0].img, img);
    EXPECT_EQ(img->name(), "");
}

// VirtualDisplay keeps a table from name to display and leaves parents alone. With two displays of
// the same name the later one wins, and its child count stays 0 because nothing is added as a real
// child.
TEST(NameOnlyContainer, recordsByNameWithoutTakingTheDisplays) {
    auto page = std::make_shared<pf::gpu::Sprite>();
    auto first = std::make_shared<pf::gpu::Quad>(1, 1);
    auto second = std::make_shared<pf::gpu::Quad>(1, 1);
    first->setName("left");
    second->setName("left");
    page->addChild(first);
    page->addChild(second);
    VirtualDisplay names;
    names.addChild(first);
    names.addChild(second);
    EXPECT_EQ(names.getChildByName("left"), second);
    EXPECT_EQ(names.getChildByName("right"), nullptr);
    EXPECT_EQ(names.numChildren(), 0);
    EXPECT_EQ(first->parent(), page.get());
}

// Depth is read from the held element: 0 while empty, then 4 from the first one. Adding a second
// element releases the first undisposed, whereas disposing the box also disposes the element it
// still holds.
TEST_F(ComposeTest, aThreeDContainerHoldsOneElementAndNeverDisposesTheOneItLets) {
    auto box = std::make_shared<KSprite3D>();
    EXPECT_EQ(box->img_depth(), 0);
    EXPECT_EQ(box->displayLibName(), std::nullopt);
    auto one = std::make_shared<KShap>();
    one->img_depth(4);
    auto two = std::make_shared<KShap>();
    box->addIDisplay(one);
    EXPECT_EQ(box->img_depth(), 4);
    box->addIDisplay(two);
    EXPECT_EQ(box->numChildren(), 1);
    EXPECT_EQ(one->parent(), nullptr);
    EXPECT_FALSE(one->isDisposed());
    box->dispose();
    EXPECT_TRUE(two->isDisposed());
}

TEST_F(ComposeTest, boundDisplaysFollowTheClipAndStayBesideIt) {
    KmcBuilder b("lib");
    b.symbol("root").frames(1).layer({KmcBuilder::key("img_a")});
    auto holder = std::make_shared<pf::gpu::Sprite>();
    auto clip = KMovieClip::create(load(b));
    auto front = std::make_shared<pf::gpu::Quad>(2, 2);
    auto behind = std::make_shared<pf::gpu::Quad>(2, 2);
    auto indexOnly = std::make_shared<pf::gpu::Quad>(2, 2);
    indexOnly->setX(50);
    // The point is an offset from the clip's position. Once the clip is at x 10, front stands at
    // 10 + 3 = 13 and 0 + 4 = 4.
    clip->bindDisplay(front, pf::gpu::Point{3, 4});
    // Without a parent nothing is placed.
    EXPECT_EQ(front->parent(), nullptr);
    holder->addChild(std::make_shared<pf::gpu::Quad>(1, 1));
    holder->addChild(clip);
    clip->setX(10);
    EXPECT_EQ(front->parent(), holder.get());
    EXPECT_EQ(front->x(), 13);
    EXPECT_EQ(front->y(), 4);
    // The third argument puts the display directly below the clip, and a missing point means no
    // offset. The fourth, used on the next line, manages the depth alone and leaves the display's
    // own position, here x 50.
    clip->bindDisplay(behind, std::nullopt, true);
    clip->bindDisplay(indexOnly, std::nullopt, false, true);
    clip->setY(20);
    EXPECT_EQ(behind->x(), 10);
    EXPECT_EQ(behind->y(), 20);
    EXPECT_EQ(indexOnly->x(), 50);
    EXPECT_EQ(holder->getChildIndex(behind.get()) + 1, holder->getChildIndex(clip.get()));
    EXPECT_GT(holder->getChildIndex(front.get()), holder->getChildIndex(clip.get()));
    // Binding again changes the offset and places it at once.
    clip->bindDisplay(front, pf::gpu::Point{-1, 0});
    EXPECT_EQ(front->x(), 9);
    front->setName("fx");
    EXPECT_EQ(clip->getBindDisplay("fx"), front);
    // Ends the binding without touching the display: it keeps x 9 when the clip moves to 0, and it
    // outlives the clip's disposal, which takes the still bound behind with it.
    clip->removeBindDisplay(front.get());
    clip->setX(0);
    EXPECT_EQ(front->x(), 9);
    clip->dispose();
    EXPECT_TRUE(behind->isDisposed());
    EXPECT_EQ(behind->parent(), nullptr);
    EXPECT_FALSE(front->isDisposed());
}

}  // namespace
