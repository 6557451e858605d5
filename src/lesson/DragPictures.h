#pragma once
// DragPictures: the drag-and-copy gestures of the drag games. Each picture
// gets a gesture carrying its number; one drag runs at a time (a second
// picture's drag that starts meanwhile is cancelled at once and reports
// nothing); a tap reports nothing. The game hears the start and the drop of
// the one running drag.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/gpu/Point.h"

namespace pf::gpu {
class DisplayObject;
}
class MyGesture_DragAndCopy;

class DragPictures {
public:
    struct Handlers {
        // The drag of picture `value` began.
        std::function<void(int value, MyGesture_DragAndCopy& gesture)> started;
        // The drag ended at the finger's stage point; the copy still stands.
        std::function<void(int value, MyGesture_DragAndCopy& gesture, const pf::gpu::Point& finger)> dropped;
    };

    explicit DragPictures(Handlers handlers);
    ~DragPictures();
    DragPictures(const DragPictures&) = delete;
    DragPictures& operator=(const DragPictures&) = delete;

    // A gesture on `picture` with `value`; returns it.
    std::shared_ptr<MyGesture_DragAndCopy> add(const std::shared_ptr<pf::gpu::DisplayObject>& picture, int value);
    // The gesture of `value`, or null.
    std::shared_ptr<MyGesture_DragAndCopy> gesture(int value) const;
    const std::vector<std::shared_ptr<MyGesture_DragAndCopy>>& gestures() const { return gestures_; }
    // The picture being dragged, if any.
    std::optional<int> dragging() const { return dragging_; }
    void pauseAll();
    void destroyF();

private:
    void onGesture(int value, const std::string& kind, const pf::gpu::Point& finger);

    Handlers handlers_;
    std::vector<std::shared_ptr<MyGesture_DragAndCopy>> gestures_;
    std::vector<int> values_;
    std::optional<int> dragging_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
