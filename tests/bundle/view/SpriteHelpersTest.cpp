// Sprite helpers: the wrapper in place on both display lists, deep copies,
// taking children out, and movie modules loaded by name from the packaged
// files or, only with a valid signature, from app storage.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "../layers/DisplayFixture.h"
#include "TestModules.h"
#include "bundle/swf/SwfSprite.h"
#include "bundle/tools/Tool_SpriteOrg.h"
#include "bundle/tools/Tool_SpriteUtils.h"
#include "platform/classic/LoadedModule.h"
#include "platform/classic/ModuleFiles.h"
#include "platform/classic/Sprite.h"
#include "platform/gpu/Quad.h"
#include "platform/gpu/Sprite.h"
#include "platform/io/Files.h"
#include "support/TempDir.h"

namespace bundle_test {
namespace {

using pf::test::TestModules;

TEST(SpriteHelpersTest, wrapperTakesTheChildsIndexPositionAndName) {
    auto parent = std::make_shared<pf::gpu::Sprite>();
    // Five siblings put index 3 in the middle: a wrapper that was merely appended would land at
    // index 4.
    for (int i = 0; i < 5; ++i) parent->addChild(std::make_shared<pf::gpu::Sprite>());
    auto child = parent->getChildAt(3);
    child->setX(40);
    child->setY(60);
    child->setName("btn_ok");
    auto wrapper = std::make_shared<pf::gpu::Sprite>();
    Tool_SpriteUtils::onAddchild_ChangeParent(wrapper, child);
    EXPECT_EQ(parent->getChildIndex(wrapper.get()), 3);
    // The count stays at 5 because one child leaves the parent and the wrapper takes its place.
    EXPECT_EQ(parent->numChildren(), 5);
    EXPECT_DOUBLE_EQ(wrapper->x(), 40);
    EXPECT_DOUBLE_EQ(wrapper->y(), 60);
    EXPECT_EQ(wrapper->name(), "btn_ok");
    EXPECT_EQ(child->parent(), wrapper.get());
    // The offset moves to the wrapper, so the child has to go to 0,0: 40 + 0 keeps it where it
    // was, while keeping its own 40 would place it at 80.
    EXPECT_DOUBLE_EQ(child->x(), 0);
    EXPECT_DOUBLE_EQ(child->y(), 0);
}

TEST(SpriteHelpersTest, classicWrapperTakesIndexAndPositionButNotTheName) {
    auto parent = std::make_shared<pf::classic::Sprite>();
    for (int i = 0; i < 3; ++i) parent->addChild(std::make_shared<pf::classic::Sprite>());
    // An owning pointer, because the child is used again after it has left this parent.
    auto child = parent->sharedChildAt(1);
    child->setX(12);
    child->setY(7);
    child->setName("b1");
    auto wrapper = std::make_shared<pf::classic::Sprite>();
    Tool_SpriteOrg::on替换父类(wrapper, child);
    EXPECT_EQ(parent->getChildIndex(wrapper.get()), 1);
    EXPECT_DOUBLE_EQ(wrapper->x(), 12);
    EXPECT_DOUBLE_EQ(wrapper->y(), 7);
    // Unlike the GPU helper, the classic one leaves the wrapper unnamed, so a lookup of "b1" among
    // the parent's children would not match the wrapper.
    EXPECT_EQ(wrapper->name(), "");
    EXPECT_EQ(child->parent(), wrapper.get());
    EXPECT_DOUBLE_EQ(child->x(), 0);
}

TEST(SpriteHelpersTest, deepCopyKeepsLinkTransformAndSpritesOnly) {
    auto source = std::make_shared<SwfSprite>();
    source->classLink = "spr_panel";
    source->swfName = "SWF_Hall";
    source->setX(5);
    source->setScaleX(2);
    auto nested = std::make_shared<SwfSprite>();
    nested->classLink = "spr_inner";
    nested->setY(9);
    nested->addChild(std::make_shared<pf::gpu::Sprite>());
    // The quad comes first and is not a sprite, so it is dropped: `nested` is at index 1 in the
    // source but at index 0 in the copy. Code must not carry child indices over from source to
    // copy.
    source->addChild(std::make_shared<pf::gpu::Quad>(10, 10));
    source->addChild(nested);
    auto copy = std::dynamic_pointer_cast<SwfSprite>(Tool_SpriteUtils::cloneSprite(source));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->classLink, "spr_panel");
    EXPECT_EQ(copy->swfName, "SWF_Hall");
    EXPECT_DOUBLE_EQ(copy->x(), 5);
    EXPECT_DOUBLE_EQ(copy->scaleX(), 2);
    ASSERT_EQ(copy->numChildren(), 1) << "only the nested sprite is copied";
    auto inner = std::dynamic_pointer_cast<SwfSprite>(copy->getChildAt(0));
    ASSERT_TRUE(inner);
    EXPECT_NE(inner.get(), nested.get());
    EXPECT_EQ(inner->classLink, "spr_inner");
    EXPECT_DOUBLE_EQ(inner->y(), 9);
    // The plain sprite inside `nested` is counted in the copy too, so the copying goes down more
    // than one level.
    EXPECT_EQ(inner->numChildren(), 1);
    // A plain sprite copies into a plain sprite.
    auto plain = Tool_SpriteUtils::cloneSprite(std::make_shared<pf::gpu::Sprite>());
    EXPECT_FALSE(std::dynamic_pointer_cast<SwfSprite>(plain));
    EXPECT_EQ(Tool_SpriteUtils::cloneSprite(nullptr), nullptr);
}

TEST(SpriteHelpersTest, removeChildrenTakesARangeOrAllFromAnIndex) {
    struct Case {
        int index, end;
        std::vector<int> left;
    };
    // `end` is exclusive and -1 means up to the last child. With six children, 2..4 takes out 2
    // and 3, and 5..9 takes out just 5, since an end past the last child is allowed.
    for (const Case& c : {Case{2, 4, {0, 1, 4, 5}}, Case{2, -1, {0, 1}}, Case{0, -1, {}}, Case{5, 9, {0, 1, 2, 3, 4}}}) {
        pf::gpu::Sprite spr;
        for (int i = 0; i < 6; ++i) {
            auto child = std::make_shared<pf::gpu::Sprite>();
            // Each child is named after its first index, so the names that are left tell which
            // children went, not just how many.
            child->setName(std::to_string(i));
            spr.addChild(child);
        }
        Tool_SpriteUtils::removeChildren(spr, c.index, c.end);
        std::vector<int> left;
        for (const auto& child : spr.children()) left.push_back(std::stoi(child->name()));
        EXPECT_EQ(left, c.left) << c.index << ".." << c.end;
    }
}

TEST(SpriteHelpersTest, fitIntoRectangleShrinksButNeverEnlarges) {
    struct Case {
        double rw, rh;
        const char* typeX;
        const char* typeY;
        double scale, x, y;
    };
    // The quad is 200 by 100. In a 100 square the scale is min(100/200, 100/100) = 0.5, giving 100
    // by 50, centred at x 0 and y (100 - 50) / 2 = 25. In a 400 square the ratio would be 2 but is
    // held at 1, so centring gives 100 and 150, and "右", "下" give 400 - 200 = 200 and 400 - 100 =
    // 300.
    for (const Case& c : {Case{100, 100, "中", "中", 0.5, 0, 25}, Case{400, 400, "中", "中", 1, 100, 150},
                          Case{400, 400, "左", "上", 1, 0, 0}, Case{400, 400, "右", "下", 1, 200, 300}}) {
        pf::gpu::Sprite spr;
        spr.addChild(std::make_shared<pf::gpu::Quad>(200, 100));
        Tool_SpriteUtils::onScalAndFitToRec(spr, pf::gpu::Rectangle(0, 0, c.rw, c.rh), c.typeX, c.typeY);
        EXPECT_DOUBLE_EQ(spr.scaleX(), c.scale) << c.rw << c.typeX;
        EXPECT_DOUBLE_EQ(spr.x(), c.x) << c.rw << c.typeX;
        EXPECT_DOUBLE_EQ(spr.y(), c.y) << c.rw << c.typeY;
    }
}

// ----- movie modules by name -----

class MovieByNameTest : public DisplayFixture {
protected:
    // Modules are unloaded while the base fixture is still up. A failed load leaves a null entry
    // in `loaded`, which is skipped.
    void TearDown() override {
        for (const auto& m : loaded)
            if (m) m->unload();
        loaded.clear();
        DisplayFixture::TearDown();
    }
    // Loads `name`; returns how often the callback ran (the module it got in `loaded`).
    int load(const std::string& name, const std::string& programDir = "") {
        // A local captured by reference, so the callback has to run before getOrgSwfAsMc()
        // returns. That is also what the returned count proves: a later callback would be missed.
        int calls = 0;
        Tool_SpriteUtils::getOrgSwfAsMc(files, name, programDir,
                                        [&](const std::shared_ptr<pf::classic::LoadedModule>& movie) {
                                            ++calls;
                                            loaded.push_back(movie);
                                        });
        return calls;
    }
    bool logged(const std::string& start) const {
        // rfind() with position 0 can match only at the start of the line, so this is a prefix
        // test and the rest of the message is free to change.
        for (const auto& line : logLines)
            if (line.rfind(start, 0) == 0) return true;
        return false;
    }
    // Declared before `files`, which is built from the paths of both folders.
    pf::test::TempDir app, storage;
    pf::io::Files files{pf::io::Roots(app.path(), storage.path()), runtime};
    std::vector<std::shared_ptr<pf::classic::LoadedModule>> loaded;
};

TEST_F(MovieByNameTest, missingMovieCallsBackOnceWithNullBeforeReturning) {
    EXPECT_EQ(load("LogoAni"), 1);
    // A failed load still delivers one entry, a null, so `loaded` grows by one whether or not the
    // movie was found.
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0], nullptr);
    EXPECT_TRUE(logged("找不到swf，强制关闭！"));
}

TEST_F(MovieByNameTest, packagedMovieLoadsUnderItsProgramFolderWithSwfAdded) {
    ASSERT_TRUE(files.write(pf::io::Root::Application, "assets/pinyin/TestMovie.swf", TestModules::movie()));
    // "TestMovie" with the folder "pinyin" resolves to assets/pinyin/TestMovie.swf.
    EXPECT_EQ(load("TestMovie", "pinyin"), 1);
    ASSERT_TRUE(loaded[0]);
    EXPECT_TRUE(loaded[0]->findClass("test.movie.TestMovie"));
}

TEST_F(MovieByNameTest, storedMovieLoadsOnlyWithAValidSignature) {
    const auto& bytes = TestModules::movie();
    ASSERT_TRUE(pf::classic::ModuleFiles::writeStored(files, "TestMovie.swf", bytes, TestModules::sign(bytes),
                                                      TestModules::publicKey()));
    // A packaged copy too: a stored copy that fails must not fall back to it silently.
    ASSERT_TRUE(files.write(pf::io::Root::Application, "assets/TestMovie.swf", bytes));
    // This name already ends in ".swf" and the one loaded further down does not; both reach the
    // same stored file.
    EXPECT_EQ(load("TestMovie.swf"), 1);
    ASSERT_TRUE(loaded[0]);
    // Unloaded and cleared by hand so that `loaded[0]` below is the result of the second load, and
    // TearDown does not unload this module again.
    loaded[0]->unload();
    loaded.clear();

    // The update step rewrote the signature with another module's: refused, never mapped.
    ASSERT_TRUE(files.write(pf::io::Root::Storage, "TestMovie.swf.sig", TestModules::sign(TestModules::plainObject())));
    // Taken just before the second load: an unchanged count afterwards shows that the module was
    // turned down before it was mapped, not mapped and then dropped.
    const int mappings = TestModules::movieMappings();
    EXPECT_EQ(load("TestMovie"), 1);
    EXPECT_EQ(loaded[0], nullptr);
    EXPECT_EQ(TestModules::movieMappings(), mappings);
    EXPECT_TRUE(logged("加载swf动画[TestMovie.swf]失败！"));
}

TEST_F(MovieByNameTest, unreadableStoredWrapperFailsOnce) {
    // Written directly rather than through writeStored(), so nothing checks the bytes on the way
    // in. The load still has to answer exactly once, with null.
    ASSERT_TRUE(files.write(pf::io::Root::Storage, "Broken.swf", std::vector<std::uint8_t>{0, 3, 'i', 'n'}));
    EXPECT_EQ(load("Broken"), 1);
    EXPECT_EQ(loaded[0], nullptr);
}

}  // namespace
}  // namespace bundle_test
