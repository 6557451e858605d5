#pragma once
// pf::XmlDocument: an XML value as AMF 3 carries it, the document's text kept
// as it came. Atlas descriptions are stored this way; whoever needs the tree
// parses the text.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dyn/Host.h"

namespace pf {

enum class XmlKind : std::uint8_t {
    Xml,       // the runtime's XML class
    Document,  // the older XMLDocument class
};

class XmlDocument : public Host {
public:
    explicit XmlDocument(std::string text, XmlKind kind = XmlKind::Xml) : text_(std::move(text)), kind_(kind) {}

    const std::string& text() const { return text_; }
    void setText(std::string text) { text_ = std::move(text); }
    XmlKind kind() const { return kind_; }

    std::string_view className() const override { return kind_ == XmlKind::Xml ? "XML" : "XMLDocument"; }
    std::string toString() const override { return text_; }
    bool deepEquals(const Host& other) const override;

private:
    std::string text_;
    XmlKind kind_;
};

}  // namespace pf
