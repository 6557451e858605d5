// Rich text: images from builder libraries, links and hooks through
// recording stand-ins, and the layout of areas.
#include <cmath>

#include "../foundation/EngineFixture.h"
#include "engine/foundation/KSetTimeout.h"
#include "engine/text/DisplayLoading.h"
#include "engine/text/ImgTextField.h"
#include "platform/gpu/BitmapData.h"

namespace {

// Draws short pieces of markup and checks what the text field leaves behind: a bitmap, and the
// showKM entries for images and links. Links are followed by passing an entry's o to startClick,
// which ends either in openUrl or in a script hook; both are replaced by lambdas that append to
// opened and calls. draw() clears the previous entries first, so showKM describes the latest
// drawing alone. Several settings are static, so TearDown has to put them back.
class RichText : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        KSetTimeout::dispose();
        library("maskloading").write(dir / "app/res/ui");
        library("pic").write(dir / "app/res/lib");
        opened.clear();
        // openUrl is static and this lambda captures the fixture, so it must be reset before the
        // fixture goes away.
        ImgTextField::openUrl = [this](const std::string& url) {
            opened.push_back(url);
            return true;
        };
        script = std::make_shared<RichScript>();
        // f is the only name on the allow list; a call to another name in the markup must have no
        // effect.
        script->hooks["f"] = [this](const std::string& element, const std::vector<std::string>& args) {
            calls.push_back({element, args});
        };
    }
    void TearDown() override {
        // Drops the placeholders of the last drawing while the engine that serves them is still
        // up.
        itf.clearShowKM();
        ImgTextField::openUrl = nullptr;
        ImgTextField::appSchemes.clear();
        DisplayLoading::libObjCatch.clear();
        EngineFixture::TearDown();
    }
    // Fixes the font size at 20, a number that the size checks in the tests rely on; only the text
    // and the line width vary.
    std::shared_ptr<pf::gpu::BitmapData> draw(const std::string& text, double w = 400) {
        itf.clearShowKM();
        return itf.getImgTextFieldBitmapData(text, 0, false, "", 20, w, NAN, NAN, "lib", script);
    }
    std::vector<ImgTextField::KMEntry> links() const {
        std::vector<ImgTextField::KMEntry> out;
        for (const auto& e : itf.showKM)
            if (e.o) out.push_back(e);
        return out;
    }

    // element holds the markup of the tag for an oninit call and is empty for a click.
    struct Call {
        std::string element;
        std::vector<std::string> args;
    };
    ImgTextField itf;
    std::shared_ptr<RichScript> script;
    std::vector<std::string> opened;
    std::vector<Call> calls;
};

TEST_F(RichText, anImageHoldsItsSlotAndShowsItsLibrary) {
    auto bd = draw("ab<img src=\"pic.kmc\" width=\"30\" height=\"25\" name=\"p1\"/>cd");
    ASSERT_TRUE(bd);
    ASSERT_EQ(itf.showKM.size(), 1u);
    const auto& e = itf.showKM[0];
    // The text before the image pushes it right, while y stays 0 because it is on the first line.
    EXPECT_GT(e.x, 0);
    EXPECT_EQ(e.y, 0);
    auto p = itf.getChildByName("p1");
    ASSERT_EQ(p, e.loading);
    // The size is already right before the library has loaded: it comes from the tag, not from the
    // content.
    EXPECT_EQ(p->width(), 30);
    EXPECT_EQ(p->height(), 25);
    EXPECT_EQ(itf.getChildByName("other"), nullptr);
    runtime.step(30);
    EXPECT_NE(p->sd, nullptr);
    // Without a size the image takes a square of the font size.
    draw("<img src=\"pic.kmc\" name=\"q\"/>");
    EXPECT_EQ(itf.getChildByName("q")->width(), 20);
    EXPECT_EQ(itf.getChildByName("q")->height(), 20);
}

TEST_F(RichText, linksOpenOnlyAllowedSchemes) {
    // Adds one scheme to http and https, which are accepted without being listed.
    ImgTextField::appSchemes = {"pinyinapp"};
    struct Case {
        const char* href;
        bool opens;
    } cases[] = {
        {"https://example.org/a", true}, {"http://example.org/", true},  {"pinyinapp://lesson/3", true},
        {"file:///etc/passwd", false},   {"javascript:alert(1)", false}, {"tel:123", false},
        {"market://details", false},     {"example.org", false},         {"https:evil", false},
    };
    for (const auto& c : cases) {
        opened.clear();
        draw(std::string("<a href=\"") + c.href + "\">go</a>");
        const auto areas = links();
        // A refused link still gets its area; the scheme is judged at the click. Even https is
        // refused when no "//" follows, as in "https:evil".
        ASSERT_EQ(areas.size(), 1u) << c.href;
        itf.startClick(*areas[0].o);
        EXPECT_EQ(opened.size(), c.opens ? 1u : 0u) << c.href;
    }
}

TEST_F(RichText, linkAreasFollowTheirLines) {
    draw("xx <a href=\"https://a.org/\">link</a>");
    auto one = links();
    ASSERT_EQ(one.size(), 1u);
    EXPECT_GT(one[0].x, 0);
    EXPECT_GT(one[0].d->width(), 0);
    // A link that wraps: the rest of the first line, the band between, the
    // start of the last line.
    draw("<a href=\"https://a.org/\">one two three four five six seven eight nine ten</a>", 120);
    auto three = links();
    ASSERT_EQ(three.size(), 3u);
    EXPECT_EQ(three[1].x, 0);
    // The middle area spans the full line width of 120, whatever the text in it measures.
    EXPECT_EQ(three[1].d->width(), 120);
    EXPECT_EQ(three[2].x, 0);
    // Content only in a nested tag gives no area.
    draw("<a href=\"https://a.org/\"><b>bold</b></a>");
    EXPECT_TRUE(links().empty());
}

TEST_F(RichText, hooksRunOnlyFromTheAllowList) {
    draw("<span oninit=\"f('a','b')\">x</span><span oninit=\"system('rm')\">y</span>");
    // system is not among the hooks, so only the first span leaves a call.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].args, (std::vector<std::string>{"a", "b"}));
    EXPECT_NE(calls[0].element.find("<span"), std::string::npos);
    // Each drawing calls it again.
    draw("<span oninit=\"f('a','b')\">x</span>");
    EXPECT_EQ(calls.size(), 2u);
    calls.clear();
    draw("<a onclick=\"f(1, 'x')\">go</a><a onclick=\"g()\">no</a>");
    const auto areas = links();
    ASSERT_EQ(areas.size(), 2u);
    // Both links have an area and both are clicked, but g is unknown and adds no call.
    for (const auto& a : areas) itf.startClick(*a.o);
    ASSERT_EQ(calls.size(), 1u);
    // Arguments are split at the comma without trimming: the second keeps its leading space and
    // its quotes, whereas 'a','b' above lost theirs.
    EXPECT_EQ(calls[0].args, (std::vector<std::string>{"1", " 'x'"}));
    EXPECT_TRUE(calls[0].element.empty());
}

TEST_F(RichText, layoutEdges) {
    // "next" draws nothing; broken markup shows as text; a bitmap is at least 10 × 10.
    auto empty = draw("<next>hidden</next>");
    EXPECT_EQ(empty->width(), 10);
    EXPECT_EQ(empty->height(), 10);
    EXPECT_GT(draw("a < b")->width(), 10);
    draw("<span align=\"right\">r</span>");
    // The flag belongs to one drawing: the align attribute sets it, and the next text without one
    // clears it again.
    EXPECT_TRUE(itf.isHCenter);
    draw("plain");
    EXPECT_FALSE(itf.isHCenter);
    // Two "br" add an empty line of the font size and the leading.
    const int one = draw("a")->height();
    const int two = draw("a<br/><br/>b")->height();
    // The extra height is the empty line, 20 plus a leading of 5, and the line of b, at least 20:
    // 45 or more in all.
    EXPECT_GE(two - one, 20 + 5 + 20);
}

}  // namespace
