/*
 * Runs an arithmetic practice screen: it shows a question, takes digits from an on-screen keypad,
 * checks them and moves on until the round is done. create starts loading the artwork bundle, and
 * initF builds the view once that has loaded. AddOneTitle puts up a question sprite, and
 * ApplySprTitle draws the question, lays it out and stores the expected digits in arrTrue_. Keypad
 * clicks reach clickAnswerF, which compares the typed digits in arrNowAns_ with arrTrue_ and goes
 * on to the next question or the end popup. The layouts and the typing code meet through child
 * names: answer places are called "Ans1", "Ans2" and so on. Callbacks hold weak pointers and test
 * destroyed_, so a late one does nothing.
 */
#include "practice/CustomerGame_Answer.h"

#include <cmath>

#include "bundle/sound/MySoundManagerOne.h"
#include "bundle/source/MySourceManagerOne.h"
#include "bundle/tools/Tool_ViewFit.h"
#include "core/Config.h"
#include "core/tools/Tool_ObjUtils.h"
#include "lesson/ClickTool.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/ClassRegistry.h"
#include "platform/dyn/Fn.h"
#include "platform/gpu/DisplayObjectContainer.h"
#include "hall/HallScenes.h"
#include "ui/MyViewAllCompsController.h"

namespace {

pf::Value bundleList() {
    return pf::Value::array({pf::Value::array({pf::Value(CustomerGame_Answer::kBundle), pf::Value("swf")})});
}

// The digit of a key name "btn_" + digit, or none.
std::optional<int> keyDigit(const std::string& key) {
    // The prefix is optional: "btn_7" and "7" both give 7, while "btn_10" and "btn_Enter" give
    // none because more than one character is left.
    const std::string rest = key.starts_with("btn_") ? key.substr(4) : key;
    if (rest.size() != 1 || rest[0] < '0' || rest[0] > '9') return std::nullopt;
    return rest[0] - '0';
}

}  // namespace

std::shared_ptr<CustomerGame_Answer> CustomerGame_Answer::create(const std::string& kind, int range, int count) {
    std::shared_ptr<CustomerGame_Answer> quiz(new CustomerGame_Answer());
    quiz->titleTypeName_ = kind;
    quiz->titleRangeIndex_ = range;
    quiz->titleNum_ = count;
    quiz->random_ = seed ? PracticeRandom(*seed) : PracticeRandom::fromDevice();
    quiz->sm_ = std::make_unique<MySoundManagerOne>();
    quiz->mso_ = MySourceManagerOne::make();
    // The load callback must not keep the quiz alive, so it holds a weak pointer. The title fields
    // are set before addSource because initF reads them.
    std::weak_ptr<CustomerGame_Answer> weak = quiz;
    quiz->mso_->addSource(bundleList(), pf::Value(pf::Fn::make([weak] {
                              if (auto q = weak.lock(); q && !q->destroyed_) q->initF();
                          })),
                          pf::Value(false));
    return quiz;
}

CustomerGame_Answer::~CustomerGame_Answer() = default;

std::shared_ptr<CustomerGame_Answer> CustomerGame_Answer::self() {
    // Works only once a shared_ptr owns the object, so it cannot be used in the constructor or
    // destructor.
    return std::static_pointer_cast<CustomerGame_Answer>(sharedFromThis());
}

void CustomerGame_Answer::registerClass(pf::ModuleClasses& module) {
    module.add("CustomerGame.CustomerGame_Answer").factory([](std::span<const pf::Value> args) {
        // Arguments the caller left out are read as a default Value instead of running past the
        // span.
        auto arg = [&](std::size_t i) { return i < args.size() ? args[i] : pf::Value(); };
        return pf::Value(std::static_pointer_cast<pf::Host>(
            create(arg(0).toString(), arg(1).toInt32(), arg(2).toInt32())));
    });
}

// ----- building -----

void CustomerGame_Answer::initF() {
    // Without this sprite the screen stays empty: ready_ is still false, so clickAnswerF ignores
    // keys, and no controller is made.
    sprView_ = std::dynamic_pointer_cast<pf::gpu::DisplayObjectContainer>(mso_->getSprFromSwf(kBundle, "spr_mission"));
    if (!sprView_) {
        Config::Log("练习界面缺少spr_mission");
        return;
    }
    addChild(sprView_);
    Tool_ViewFit::onViewFitF(sprView_);
    std::weak_ptr<CustomerGame_Answer> weak = self();
    ac_ = MyViewAllCompsController::create(sprView_);
    ac_->setFun_mbc_click(pf::Value(pf::Fn::make([weak](const pf::Value& name) {
        if (auto q = weak.lock(); q && !q->destroyed_) q->clickF(name.toString());
    })));
    ac_->setText("tx_title", pf::Value(titleTypeName_));
    auto keypad = std::dynamic_pointer_cast<pf::gpu::DisplayObjectContainer>(sprView_->getChildByName("Answer"));
    acAnswer_ = MyViewAllCompsController::create(keypad);
    acAnswer_->setFun_mbc_click(pf::Value(pf::Fn::make([weak](const pf::Value& name) {
        if (auto q = weak.lock(); q && !q->destroyed_) q->clickAnswerF(name.toString());
    })));
    // AddOneTitle uses sprView_ and ac_, so both have to be in place by now.
    AddOneTitle();
    mso_->addSource(bundleList(), pf::Value::null(), pf::Value(false));
    // Set last, so that no key is handled before the first question stands.
    ready_ = true;
}

void CustomerGame_Answer::AddOneTitle() {
    if (sprTitle_) {
        sprTitle_->removeFromParent(true);
        sprTitle_ = nullptr;
    }
    // The digit images are children of the old question sprite and left the view with it, so only
    // the references are dropped here.
    arrNowAnsImage_.clear();
    sprTitle_ = std::dynamic_pointer_cast<pf::gpu::DisplayObjectContainer>(
        mso_->getSprFromSwf(kBundle, "spr_" + titleTypeName_));
    if (!sprTitle_) {
        Config::Log("练习界面缺少题目：spr_" + titleTypeName_);
        // An empty sprite takes the place of missing artwork, so the steps below still have
        // something to scale, fill and add.
        sprTitle_ = std::make_shared<pf::gpu::Sprite>();
    }
    auto mid = sprView_->getChildByName("Mid");
    if (mid) {
        // The scale goes on before ApplySprTitle because the 加法 and 减法 kinds replace it with 1.3;
        // applied afterwards, it would overwrite theirs.
        sprTitle_->setScaleX(mid->scaleX());
        sprTitle_->setScaleY(mid->scaleY());
    }
    ApplySprTitle();
    if (mid) {
        sprTitle_->setX(mid->x());
        sprTitle_->setY(mid->y());
    }
    sprView_->addChild(sprTitle_);
    Tool_ViewFit::onViewFitF(sprTitle_);
    // step_ is the one-based number of the question on screen. ClickFrame sets it to 0 before a
    // new round, so that round's first title reads "1/5".
    ++step_;
    ac_->setText("tx_titleNum", pf::Value(std::to_string(step_) + "/" + std::to_string(titleNum_)));
}

// ----- the question kinds' layout -----

std::shared_ptr<pf::gpu::DisplayObject> CustomerGame_Answer::picture(const std::string& link) const {
    auto image = mso_->getImgFromSwf(kBundle, link);
    // Missing artwork gives an empty sprite, so callers can place the result without a null test.
    return image ? image : std::make_shared<pf::gpu::Sprite>();
}

std::shared_ptr<pf::gpu::DisplayObject> CustomerGame_Answer::placeholder(const std::string& name) const {
    // The result can be null after logging, so callers test it before reading a position.
    auto at = sprTitle_->getChildByName(name);
    if (!at) Config::Log("题目缺少位置：" + name);
    return at;
}

void CustomerGame_Answer::numberAt(int n, const pf::gpu::DisplayObject& at, bool boxes) {
    const std::vector<int> digits = PracticeQuestions::digits(n);
    for (std::size_t i = 0; i < digits.size(); ++i) {
        auto p = picture(boxes ? "img_kong" : "img_num" + std::to_string(digits[i]));
        if (boxes) p->setName("Ans" + std::to_string(i + 1));
        const double w = p->width();
        double x = at.x();
        // Two digits sit half a width to either side of the place: with w = 40 and at.x() = 100
        // they go to 80 and 120. A single digit stays on the place itself. With boxes set, the
        // digits only decide how many empty boxes appear, not what they show.
        if (digits.size() == 2) x += i == 0 ? -w / 2 : w / 2;
        p->setX(x);
        p->setY(at.y());
        sprTitle_->addChild(p);
    }
}

// One row at y = 0 centred on x = 0, cells as wide as the equals sign; the
// last `boxCount` cells are answer boxes.
void CustomerGame_Answer::layoutRow(const std::vector<std::string>& links, const std::vector<int>& boxDigits) {
    // This picture is made only to be measured and is never added to the view.
    const double W = picture("img_Equal")->width();
    const double c = static_cast<double>(links.size() + boxDigits.size());
    int k = 0;
    auto put = [&](const std::shared_ptr<pf::gpu::DisplayObject>& p) {
        // k counts the cells already placed. For 3 + 4 = with one box there are 5 cells; with W =
        // 40 their centres are -80, -40, 0, 40 and 80.
        p->setX(-c * W / 2 + k * W + W / 2);
        p->setY(0);
        sprTitle_->addChild(p);
        ++k;
    };
    for (const std::string& link : links) put(picture(link));
    for (std::size_t i = 0; i < boxDigits.size(); ++i) {
        auto box = picture("img_kong");
        // Boxes are numbered from 1 among themselves, whatever their cell in the row, because
        // AddOneAnswer looks for "Ans" plus count_.
        box->setName("Ans" + std::to_string(i + 1));
        put(box);
    }
}

void CustomerGame_Answer::layoutObjects(const PracticeQuestion& q) {
    const std::string shape = PracticeQuestions::kShapes[static_cast<std::size_t>(q.shape)];
    auto sample = picture(shape);
    if (auto item = placeholder("item")) {
        sample->setX(item->x());
        sample->setY(item->y());
    }
    sprTitle_->addChild(sample);
    const double W = sample->width(), H = sample->height();
    // More than ten objects are split over two rows: 13 gives 6 above and 7 below. Ten or fewer
    // stay in the upper row, the second call to row draws nothing, and "Ans2" is hidden.
    const bool two = q.n > 10;
    if (auto ans2 = sprTitle_->getChildByName("Ans2")) ans2->setVisible(two);
    const int upper = two ? q.n / 2 : q.n;
    auto row = [&](int m, double y) {
        for (int i = 0; i < m; ++i) {
            auto p = picture(shape);
            // Objects stand 1.5 widths apart, centred on x = 0. Three objects with W = 40 span
            // 160, so their centres are -60, 0 and 60.
            p->setX(-(m * W + (m - 1) * W / 2) / 2 + W / 2 + i * 1.5 * W);
            p->setY(y);
            sprTitle_->addChild(p);
        }
    };
    row(upper, H);
    row(q.n - upper, 3 * H);
}

void CustomerGame_Answer::layoutVertical(const PracticeQuestion& q) {
    auto digitAt = [&](int digit, const char* name, bool showZero) {
        auto at = placeholder(name);
        // A zero in the tens place is left out, so 7 shows as a lone 7, while a zero in the units
        // place is drawn, so 20 keeps its 0.
        if (!at || (digit == 0 && !showZero)) return;
        auto p = picture("img_num" + std::to_string(digit));
        p->setX(at->x());
        p->setY(at->y());
        sprTitle_->addChild(p);
    };
    digitAt(q.upper / 10, "tar1", false);
    digitAt(q.upper % 10, "tar2", true);
    digitAt(q.lower / 10, "tar3", false);
    digitAt(q.lower % 10, "tar4", true);
    // Both boxes are looked up before any renaming, since a lookup between the two setName calls
    // would find two children of the same name. AddOneAnswer fills "Ans1" first: for a result of
    // 15 the swap sends the typed 1 to the tens box and the 5 to the units box, while for 7 the
    // units box keeps its name.
    auto units = sprTitle_->getChildByName("Ans1");
    auto tens = sprTitle_->getChildByName("Ans2");
    if (q.result < 10) {
        if (tens) tens->setVisible(false);
    } else if (units && tens) {
        // The tens column is filled first.
        units->setName("Ans2");
        tens->setName("Ans1");
    }
}

void CustomerGame_Answer::ApplySprTitle() {
    // count_ is the one-based number of the next answer place. The old answer is cleared before
    // the draw, so if no question comes back arrTrue_ stays empty: digits are then ignored and
    // btn_Enter counts as wrong.
    count_ = 1;
    arrTrue_.clear();
    arrNowAns_.clear();
    arrNowAnsImage_.clear();
    question_ = PracticeQuestions::draw(titleTypeName_, titleRangeIndex_, random_);
    if (!question_) {
        Config::Log("没有这种题型：" + titleTypeName_);
        return;
    }
    const PracticeQuestion& q = *question_;
    auto digitLinks = [](int n) {
        std::vector<std::string> out;
        for (int d : PracticeQuestions::digits(n)) out.push_back("img_num" + std::to_string(d));
        return out;
    };
    auto join = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    auto at = [&](int n, const char* name, bool boxes = false) {
        if (auto p = placeholder(name)) numberAt(n, *p, boxes);
    };
    const std::string& kind = q.kind;
    if (kind == "加法" || kind == "减法") {
        sprTitle_->setScale(1.3);
        const bool add = kind == "加法";
        // Addition shows a + b = and asks for s, subtraction shows s - b = and asks for a. With a
        // = 3, b = 4, s = 7 the rows read 3 + 4 = and 7 - 4 =, each with one box; a result of 12
        // would get two.
        auto links = join(join(digitLinks(add ? q.a : q.s), {add ? "img_Add" : "img_Sub"}),
                          join(digitLinks(q.b), {"img_Equal"}));
        layoutRow(links, PracticeQuestions::digits(add ? q.s : q.a));
    } else if (kind == "数物对应") {
        layoutObjects(q);
    } else if (kind == "分解组合") {
        at(q.s, "tar1");
        at(q.a, "tar2");
        // b is the number to find, so its place gets one empty box per digit instead of the
        // digits.
        at(q.b, "tar3", true);
    } else if (kind == "好朋友数") {
        // The number shown is the complement of k to ten: k = 3 puts a 7 here.
        at(10 - q.k, "tar1");
    } else if (kind == "凑十法") {
        at(q.u, "tar1");
        at(q.v, "tar2");
    } else if (kind == "平十法" || kind == "破十法") {
        // s is shown taken apart into tens and units, so 13 puts 1 at "tar1" and 3 at "tar2".
        at(q.s / 10, "tar1");
        at(q.s % 10, "tar2");
        at(q.u, "tar3");
    } else {
        // Any other kind that draw accepts ends up here, so a new kind with its own layout needs a
        // branch above.
        layoutVertical(q);
    }
    arrTrue_ = q.answer;
}

// ----- typing and checking -----

void CustomerGame_Answer::AddOneAnswer(int digit) {
    // Digits beyond the answer's length are ignored, so arrNowAns_ never grows longer than
    // arrTrue_. After a full but wrong entry, btn_Re has to clear the digits before new ones are
    // taken.
    if (arrTrue_.empty() || count_ > static_cast<int>(arrTrue_.size()) || !sprTitle_) return;
    arrNowAns_.push_back(digit);
    auto p = picture("img_num" + std::to_string(digit));
    // If the place is missing, the digit is still added and counted, just without a position or
    // scale from the artwork.
    if (auto place = sprTitle_->getChildByName("Ans" + std::to_string(count_))) {
        p->setScaleX(place->scaleX());
        p->setScaleY(place->scaleY());
        p->setX(place->x());
        p->setY(place->y());
    }
    sprTitle_->addChild(p);
    arrNowAnsImage_.push_back(p);
    // count_ stays one ahead of the size of arrNowAns_ and arrNowAnsImage_; change the three
    // together.
    ++count_;
}

void CustomerGame_Answer::clickAnswerF(const std::string& key) {
    if (destroyed_ || !ready_) return;
    if (key == "btn_Enter") {
        // The size test has to pass before the loop indexes arrNowAns_. It also makes a half-typed
        // answer wrong: for 12, a lone 1 is refused. An empty arrTrue_ is never right.
        bool right = !arrTrue_.empty() && arrNowAns_.size() >= arrTrue_.size();
        for (std::size_t i = 0; right && i < arrTrue_.size(); ++i) right = arrNowAns_[i] == arrTrue_[i];
        if (!right) {
            showWrong();
            return;
        }
        sm_->playSound(kRight);
        Config::Log("Success");
        // step_ already counts the question just answered, so in a round of five the fifth right
        // answer opens the popup.
        if (step_ >= titleNum_) showFrame();
        else AddOneTitle();
    } else if (key == "btn_Re") {
        // Going back to 1 makes the next digit land on "Ans1" again; the question and arrTrue_
        // stay.
        count_ = 1;
        arrNowAns_.clear();
        for (const auto& p : arrNowAnsImage_) p->removeFromParent(true);
        arrNowAnsImage_.clear();
    } else if (const auto digit = keyDigit(key)) {
        AddOneAnswer(*digit);
    }
}

// A wrong or unfinished answer: the sound, and the question with its typed
// digits shakes sideways as a wrong answer in the games does, so the child
// sees that the answer was not taken. The digits stay for the child to clear.
void CustomerGame_Answer::showWrong() {
    Config::Log("Error");
    sm_->playSound(kWrong);
    if (sprTitle_) ClickTool::ins().shake(sprTitle_, 0.1, 40, 4);
}

// ----- the end popup and leaving -----

void CustomerGame_Answer::showFrame() {
    if (sprFrame_) {
        sprFrame_->setVisible(true);
        // The popup is built once and reused. Questions added since then were placed above it, so
        // it is moved back to the top of the child list.
        sprView_->setChildIndex(sprFrame_.get(), sprView_->numChildren() - 1);
        return;
    }
    sprFrame_ = std::dynamic_pointer_cast<pf::gpu::DisplayObjectContainer>(mso_->getSprFromSwf(kBundle, "spr_弹窗"));
    if (!sprFrame_) {
        Config::Log("练习界面缺少spr_弹窗");
        return;
    }
    sprView_->addChild(sprFrame_);
    Tool_ViewFit::onWindowFitScreen(sprFrame_, 3);
    acFrame_ = MyViewAllCompsController::create(sprFrame_);
    std::weak_ptr<CustomerGame_Answer> weak = self();
    acFrame_->setFun_mbc_click(pf::Value(pf::Fn::make([weak](const pf::Value& name) {
        if (auto q = weak.lock(); q && !q->destroyed_) q->ClickFrame(name.toString());
    })));
}

void CustomerGame_Answer::ClickFrame(const std::string& name) {
    if (destroyed_) return;
    if (name == "btn_再来5题") {
        sprFrame_->setVisible(false);
        // AddOneTitle increments step_, so it must be zero before that call. The new round has
        // five questions, whatever count create was given.
        step_ = 0;
        titleNum_ = 5;
        AddOneTitle();
    } else if (name == "btn_其他练习") {
        sprFrame_->setVisible(false);
        toMenu();
    }
}

void CustomerGame_Answer::clickF(const std::string& name) {
    if (!destroyed_ && name == "btn_Close") toMenu();
}

void CustomerGame_Answer::toMenu() { HallScenes::open("View_Practice", {}, true); }

void CustomerGame_Answer::destroyF() {
    if (destroyed_) return;
    // Set before the teardown begins, so that a click or load callback arriving during it returns
    // early and a second destroyF does nothing.
    destroyed_ = true;
    if (mso_) mso_->destroyF();
    mso_ = nullptr;
    if (sm_) sm_->destroyF();
    // Controllers can be null here: none exist before initF has run, and acFrame_ is made only
    // when the popup first opens.
    for (auto* controller : {ac_.get(), acAnswer_.get(), acFrame_.get()})
        if (controller) controller->destroyF();
    ac_ = acAnswer_ = acFrame_ = nullptr;
    arrNowAnsImage_.clear();
    // The question and the popup are children of sprView_, which is handed on for destruction
    // below, so only the references are let go here.
    sprTitle_ = nullptr;
    sprFrame_ = nullptr;
    if (sprView_) Tool_ObjUtils::destroyF_One(pf::Value(std::static_pointer_cast<pf::Host>(sprView_)));
    sprView_ = nullptr;
    removeFromParent();
}
