// Equality of XML values: same kind, same text.
#include "platform/dyn/XmlDocument.h"

namespace pf {

bool XmlDocument::deepEquals(const Host& other) const {
    auto* x = dynamic_cast<const XmlDocument*>(&other);
    return x && x->kind_ == kind_ && x->text_ == text_;
}

}  // namespace pf
