// Filter chains.
#include "platform/gpu/FilterChain.h"

#include <algorithm>

namespace pf::gpu {

// Runs its member filters in order as if they were one, handing each one's output texture to the
// next. The chain never holds itself, as process would then call itself without end.
FilterChain::FilterChain(std::vector<std::shared_ptr<FragmentFilter>> filters) {
    for (auto& f : filters)
        if (f && f.get() != this) filters_.push_back(std::move(f));
}

void FilterChain::addFilter(std::shared_ptr<FragmentFilter> filter) {
    if (!filter || filter.get() == this) return;
    filters_.push_back(std::move(filter));
    propertiesChanged();
}

// Takes out every occurrence of the filter, and reports a change only if there was one.
void FilterChain::removeFilter(const FragmentFilter* filter) {
    const auto before = filters_.size();
    std::erase_if(filters_, [filter](const std::shared_ptr<FragmentFilter>& f) { return f.get() == filter; });
    if (filters_.size() != before) propertiesChanged();
}

void FilterChain::dispose() {
    for (auto& f : filters_) f->dispose();
    FragmentFilter::dispose();
}

double FilterChain::extraPadding() const {
    double total = 0;
    // Each member works on the already widened output of the one before, so the margins add up: 2
    // + 3 and 4 + 0 give 9.
    for (const auto& f : filters_) total += f->padding() + f->extraPadding();
    return total;
}

ConcreteTexture* FilterChain::process(ConcreteTexture& input) {
    // An empty chain hands the input back unchanged.
    ConcreteTexture* current = &input;
    for (const auto& f : filters_) {
        // Members run their passes with this chain's pass textures.
        f->painter_ = painter_;
        f->passW_ = passW_;
        f->passH_ = passH_;
        f->passScale_ = passScale_;
        f->passBounds_ = passBounds_;
        f->passOrigin_ = passOrigin_;
        f->poolOwner_ = this;
        ConcreteTexture* next = f->process(*current);
        // The lent owner and painter are taken back before the result is checked, so a failing
        // member does not keep them either.
        f->poolOwner_ = nullptr;
        f->painter_ = nullptr;
        if (next == nullptr) return nullptr;
        current = next;
    }
    return current;
}

}  // namespace pf::gpu
