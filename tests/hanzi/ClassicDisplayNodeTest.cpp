// The container walks over a real classic display list: nested sprites and
// clips, text fields at every depth, and nodes that are neither.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "hanzi/ClassicDisplayNode.h"
#include "hanzi/ZHCharTrans.h"
#include "platform/classic/MovieClip.h"
#include "platform/classic/Shape.h"
#include "platform/classic/Sprite.h"
#include "platform/classic/TextField.h"

namespace {

using pf::classic::DisplayObjectContainer;
using pf::classic::TextField;

// Returning the field lets a test read its text directly, without going through the
// ClassicDisplayNode wrapper it is checking.
std::shared_ptr<TextField> addField(DisplayObjectContainer& parent, std::string_view text) {
    auto field = std::make_shared<TextField>();
    field->setText(text);
    parent.addChild(field);
    return field;
}

// A screen: two fields and a shape at the top, a panel sprite with a field
// and a clip inside it holding one more.
struct Screen {
    // The order of the adds fixes the child indexes that the tests rely on: the root holds the
    // field 爱国 at 0, the shape at 1, the panel at 2 and the last field at 3; the panel holds its
    // field at 0 and the clip at 1.
    Screen() {
        top = addField(*root, "爱国");
        root->addChild(std::make_shared<pf::classic::Shape>());
        root->addChild(panel);
        inPanel = addField(*panel, "国语");
        panel->addChild(clip);
        inClip = addField(*clip, "爱");
        last = addField(*root, "abc 国");
    }
    // Default initialisers run before the constructor body, so the body can dereference root,
    // panel and clip. The text field pointers stay null until the body fills them.
    std::shared_ptr<pf::classic::Sprite> root = std::make_shared<pf::classic::Sprite>();
    std::shared_ptr<pf::classic::Sprite> panel = std::make_shared<pf::classic::Sprite>();
    std::shared_ptr<pf::classic::MovieClip> clip = std::make_shared<pf::classic::MovieClip>();
    std::shared_ptr<TextField> top, inPanel, inClip, last;
};

TEST(ClassicDisplayNode, shallowWalkConvertsTheContainersOwnFieldsOnly) {
    Screen screen;
    hanzi::ClassicDisplayNode root(screen.root);
    // With false the walk must step over the panel at index 2 without entering it, yet still go on
    // to the field at index 3.
    ZHCharTrans::CNToTWForContainer(&root, false);
    EXPECT_EQ(screen.top->text(), "愛國");
    EXPECT_EQ(screen.last->text(), "abc 國");
    EXPECT_EQ(screen.inPanel->text(), "国语");
    EXPECT_EQ(screen.inClip->text(), "爱");
}

TEST(ClassicDisplayNode, deepWalkConvertsFieldsInNestedSpritesAndClipsBothWays) {
    Screen screen;
    {
        // The wrapper dies with this block. The checks below read the classic fields themselves,
        // so the converted text must have reached them.
        hanzi::ClassicDisplayNode root(screen.root);
        ZHCharTrans::CNToTWForContainer(&root, true);
    }
    EXPECT_EQ(screen.top->text(), "愛國");
    EXPECT_EQ(screen.inPanel->text(), "國語");
    EXPECT_EQ(screen.inClip->text(), "愛");
    EXPECT_EQ(screen.last->text(), "abc 國");

    // Starting at the panel limits the way back to its subtree: the panel's field and the clip's
    // field return to simplified, while the root's own field keeps 愛國.
    hanzi::ClassicDisplayNode panel(screen.panel);
    ZHCharTrans::TWToCNForContainer(&panel, true);
    EXPECT_EQ(screen.inPanel->text(), "国语");
    EXPECT_EQ(screen.inClip->text(), "爱");
    EXPECT_EQ(screen.top->text(), "愛國");
}

TEST(ClassicDisplayNode, nodesAnswerByTheirClassicKind) {
    Screen screen;
    hanzi::ClassicDisplayNode root(screen.root);
    ASSERT_TRUE(root.isContainer());
    EXPECT_FALSE(root.isTextField());
    // Only direct children count; the two fields further down do not add to the four.
    EXPECT_EQ(root.numChildren(), 4u);

    hanzi::DisplayNode* field = root.getChildAt(0);
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(field->isTextField());
    EXPECT_FALSE(field->isContainer());
    EXPECT_EQ(field->numChildren(), 0u);
    EXPECT_EQ(field->getChildAt(0), nullptr);
    EXPECT_EQ(root.getChildAt(0), field);  // asked again: the same node

    hanzi::DisplayNode* shape = root.getChildAt(1);
    ASSERT_NE(shape, nullptr);
    EXPECT_FALSE(shape->isTextField());
    EXPECT_FALSE(shape->isContainer());
    EXPECT_EQ(shape->text(), "");
    shape->setText("国");  // not a field: nothing to set

    EXPECT_TRUE(root.getChildAt(2)->isContainer());
    // Index 4 is one past the end. The next line casts -1 to the largest std::size_t, where a
    // bounds check that added one would wrap to 0 and let it through.
    EXPECT_EQ(root.getChildAt(4), nullptr);
    EXPECT_EQ(root.getChildAt(static_cast<std::size_t>(-1)), nullptr);
    EXPECT_EQ(root.text(), "");

    // A node over no object is neither kind and has no children, so the deep walk at the end
    // passes simply by returning.
    hanzi::ClassicDisplayNode none(nullptr);
    EXPECT_FALSE(none.isContainer());
    EXPECT_FALSE(none.isTextField());
    EXPECT_EQ(none.numChildren(), 0u);
    ZHCharTrans::CNToTWForContainer(&none, true);
}

TEST(ClassicDisplayNode, handedOutNodesOutliveTheirRemovalFromTheList) {
    Screen screen;
    hanzi::ClassicDisplayNode root(screen.root);
    hanzi::DisplayNode* panel = root.getChildAt(2);
    ASSERT_NE(panel, nullptr);
    hanzi::DisplayNode* field = panel->getChildAt(0);
    ASSERT_NE(field, nullptr);

    // After these three statements the test holds no shared pointer to the panel or its field, so
    // the calls below work only if the nodes handed out keep the objects alive.
    screen.root->removeChildren();
    screen.panel.reset();
    screen.inPanel.reset();
    // The count follows the live list: it drops from 4 to 0 although child nodes were already
    // handed out.
    EXPECT_EQ(root.numChildren(), 0u);
    EXPECT_EQ(field->text(), "国语");
    field->setText("语");
    EXPECT_EQ(field->text(), "语");
}

}  // namespace
