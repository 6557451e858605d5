#pragma once
// Several filters applied one after the other to the same target, as one
// filter (the output of each is the input of the next).
#include <memory>
#include <vector>

#include "platform/gpu/FragmentFilter.h"

namespace pf::gpu {

class FilterChain : public FragmentFilter {
public:
    explicit FilterChain(std::vector<std::shared_ptr<FragmentFilter>> filters = {});

    void addFilter(std::shared_ptr<FragmentFilter> filter);
    // Takes the filter out of the chain (it stays the caller's, undisposed).
    void removeFilter(const FragmentFilter* filter);
    const std::vector<std::shared_ptr<FragmentFilter>>& filters() const { return filters_; }
    std::size_t numFilters() const { return filters_.size(); }
    void dispose() override;

    std::string_view className() const override { return "FilterChain"; }

protected:
    ConcreteTexture* process(ConcreteTexture& input) override;
    double extraPadding() const override;

private:
    std::vector<std::shared_ptr<FragmentFilter>> filters_;
};

}  // namespace pf::gpu
