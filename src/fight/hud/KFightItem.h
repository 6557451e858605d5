#pragma once
// KFightItem: one cell of the items picked up in a fight, the HUD library's
// symbol "道具格" with the item's own icon (its `ico` {libObj, mcName},
// when that library is loaded) in the middle and the count in a corner.
#include <memory>

#include "engine/movie/KMovieClip.h"
#include "platform/dyn/Value.h"

class KTextField;

class KFightItem : public KMovieClip {
public:
    static constexpr const char* kSymbol = "道具格";
    static constexpr double kSize = 64;

    static std::shared_ptr<KFightItem> create(const pf::Value& libObj, const pf::Value& item, int count);
    explicit KFightItem(const Options& options) : KMovieClip(options) {}

    const pf::Value& item() const { return item_; }
    int count() const { return count_; }
    void setCount(int count);

    std::string_view className() const override { return "KFightItem"; }

private:
    pf::Value item_;
    int count_ = 0;
    std::shared_ptr<KTextField> countText_;
};
