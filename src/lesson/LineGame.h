#pragma once
// LineGame: what the three line kinds share ("连线" `MyGame_LineConnection`,
// "一对多连线" `MyGame_FindOneToMany`, "单对多连线" `MyGame_LineOneToMore`).
//
// The frame: built with the mission id, it reads the record, keeps the title
// sound in `soundTitle`, loads the mission bundle (数据 "swf") and the title
// sound through a resource group of its own, and once they are there makes
// the bundle's "spr_mission", adds it and fits it child by child. A mission
// without a bundle name, or whose bundle has no "spr_mission", does not start:
// the game logs it (and, for the kinds that say so, shows an alert) and sends
// nothing.
//
// The play: pictures ("mc...") and targets ("tar...") are the pieces a kind
// collects in its set-up. A finger that goes down on a piece starts a
// connecting line at the piece's centre; the line follows the finger once it
// has travelled more than 10 px, and on release the kind judges the pair:
// a wrong one drops the line and sends "课程步骤失败", a right one keeps the
// line from centre to centre, puts a tick there and sends "课程完成步骤"; the
// move that solves the mission then sends "课程完成" with that centre. A
// kind whose data leaves nothing to solve logs "关卡数据无法完成" and sends
// "课程步骤失败" once its view is up, and takes no touches.
//
// Hit test: the targets, then the pictures, in the order the kind collected
// them; a piece is hit when the point lies strictly inside its bounds.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/tools/IDestroyable.h"
#include "platform/dyn/Value.h"
#include "platform/gpu/Point.h"
#include "platform/gpu/Sprite.h"

class MyMouseEventGpu;
class MySourceManagerOne;

// A connecting line: a holder placed at the line's start that turns towards
// its end, holding the line picture stretched to the length.
class LineOne : public pf::gpu::Sprite {
public:
    // The mission bundle's "img_线", else that of "SWF_Default"; hidden until
    // its end is first set.
    static std::shared_ptr<LineOne> create(const std::string& swf, const pf::gpu::Point& start);

    // Turns the line towards q (whole degrees, 0 pointing right) and stretches
    // its picture to the whole-pixel distance.
    void setEnd(const pf::gpu::Point& q);
    const std::shared_ptr<pf::gpu::DisplayObject>& image() const { return image_; }
    // The far end in the holder's parent, from the rotation and the length.
    pf::gpu::Point end() const;
    int length() const { return length_; }

    std::string_view className() const override { return "LineOne"; }

private:
    std::shared_ptr<pf::gpu::DisplayObject> image_;
    int length_ = 0;
};

class LineGame : public pf::gpu::Sprite, public IDestroyable {
public:
    static constexpr const char* kMissionSprite = "spr_mission";
    static constexpr const char* kLineImage = "img_线";
    static constexpr const char* kDefaultSwf = "SWF_Default";

    // A whole number in [0, n), uniform; tests set it to make shuffles known.
    static inline std::function<int(int n)> pick;

    ~LineGame() override;

    // The mission's title sound, empty when it has none.
    std::string soundTitle;

    void destroyF() override;

    const std::shared_ptr<pf::gpu::DisplayObjectContainer>& sprView() const { return sprView_; }
    // Set up and waiting for touches.
    bool started() const { return started_; }
    bool unsolvable() const { return unsolvable_; }
    bool solved() const { return solved_; }
    const std::vector<std::shared_ptr<LineOne>>& lines() const { return lines_; }
    const std::shared_ptr<LineOne>& drawing() const { return drawing_; }
    const std::shared_ptr<MyMouseEventGpu>& tracker() const { return tracker_; }

protected:
    struct Piece {
        bool target = false;
        // Pair number: the picture's own number for targets of kinds that pair by number.
        int number = 0;
        std::string name;
        std::shared_ptr<pf::gpu::DisplayObject> object;
    };
    struct Hit {
        Piece piece;
        pf::gpu::Point centre;
    };
    enum class WithoutSprite { Alert, Log };
    static constexpr int kLineAntiAliasing = 4;

    // `smoothLines`: the GPU layer draws with anti-aliasing level 4 while
    // the game lives.
    LineGame(int mission, WithoutSprite withoutSprite, bool smoothLines);
    // Starts loading the sources; the set-up follows when they are there.
    static void load(const std::shared_ptr<LineGame>& game);

    // The kind's own set-up, after the mission sprite is up: collects the
    // pieces and returns whether the game can start. Without `ready()` it
    // stays silent (nothing to start on).
    virtual void setUp() = 0;
    // Whether a line may start on this piece.
    virtual bool canStart(const Hit& hit) const = 0;
    // Judges a finished line; a right one is marked made.
    virtual bool connect(const Hit& from, const std::optional<Hit>& to) = 0;
    // Every line the mission asks for is made.
    virtual bool allConnected() const = 0;
    // Where a line to or from the piece ends; the centre of its bounds.
    virtual pf::gpu::Point centreOf(const Piece& piece) const;

    // Ends a set-up: puts the tracker on and sends "课程开始", or logs the
    // mission as unsolvable and sends "课程步骤失败".
    void ready(bool solvable);
    void logMissing(const std::string& what) const;
    std::optional<Hit> hitTest(const pf::gpu::Point& p) const;
    // The mission sprite's child of that name, or null.
    std::shared_ptr<pf::gpu::DisplayObject> child(const std::string& name) const;
    void toTop(const std::shared_ptr<pf::gpu::DisplayObject>& object) const;
    // 数据 "不交换" is true or 1.
    bool keepLayout() const;
    static int pickBelow(int n);

    int mission_ = 0;
    std::string swfName_;
    pf::Value data_;
    // Hit-test order: targets first, then pictures.
    std::vector<Piece> targets_;
    std::vector<Piece> pictures_;

private:
    void initF();
    void onDown(const pf::Value& point);
    void onSlide(const pf::Value& record);
    void onUp(const pf::Value& point);
    void dropDrawing();

    WithoutSprite withoutSprite_;
    bool smoothLines_ = false;
    bool destroyed_ = false;
    bool started_ = false;
    bool unsolvable_ = false;
    bool solved_ = false;
    std::shared_ptr<pf::gpu::DisplayObjectContainer> sprView_;
    std::shared_ptr<MySourceManagerOne> mso_;
    std::shared_ptr<MyMouseEventGpu> tracker_;
    std::vector<std::shared_ptr<LineOne>> lines_;
    std::shared_ptr<LineOne> drawing_;
    std::optional<Hit> from_;
};
