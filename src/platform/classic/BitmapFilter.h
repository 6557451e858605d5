#pragma once
// A filter of the classic display list, kept on an object's `filters` list.
// The kinds are what the screens use: glow around text and buttons, a drop
// shadow under panels, and blur.
#include <memory>
#include <string_view>

namespace pf::classic {

class BitmapFilter {
public:
    virtual ~BitmapFilter() = default;
    virtual std::string_view kind() const = 0;
    virtual std::shared_ptr<BitmapFilter> clone() const = 0;
};

}  // namespace pf::classic
