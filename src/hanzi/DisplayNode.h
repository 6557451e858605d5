#pragma once
// hanzi::DisplayNode: what the character conversion needs of a node of the
// classic display list, so that ZHCharTrans can rewrite every text field of a
// container without depending on the display list itself. ClassicDisplayNode
// implements it over the classic display list's containers and text fields.
//
// Contract of an implementation: a node is a text field, a container, or
// neither (kinds derived from either answer as that kind); a node is the child
// of at most one container and never its own ancestor, as on the display list.
#include <cstddef>
#include <string>
#include <string_view>

namespace hanzi {

class DisplayNode {
public:
    virtual ~DisplayNode() = default;

    virtual bool isTextField() const = 0;
    virtual bool isContainer() const = 0;

    // Containers: the number of children now, and the child at an index
    // counted from 0 (null for an index out of range). Others have none.
    virtual std::size_t numChildren() const = 0;
    virtual DisplayNode* getChildAt(std::size_t index) = 0;

    // Text fields: the plain text, UTF-8. Setting it leaves the field's
    // formatting to the field's own rule.
    virtual std::string text() const = 0;
    virtual void setText(std::string_view text) = 0;
};

}  // namespace hanzi
