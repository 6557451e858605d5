#pragma once
// RichMarkup: what every reader of the engine's rich-text markup shares:
// reading it as XML inside "<div>…</div>" (markup that does not read is
// escaped and read again as plain text), element names in lower case, box
// sizes in pixels or percent, and where an image's `src` may load from.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <pugixml.hpp>

namespace rich {

// The wrapper "div" element of the text; throws std::runtime_error when even
// the escaped text does not read.
struct Document {
    std::shared_ptr<pugi::xml_document> doc;
    pugi::xml_node root;
};
Document read(std::string_view text);

std::string lower(std::string_view s);
std::string trim(std::string_view s);
// A value ending in "%" is that share of `ref`, any other its number;
// nothing when it does not read as a number.
std::optional<double> sizeOf(std::string_view value, double ref);
// The value's number; nothing when it is not one.
std::optional<double> numberOf(std::string_view value);
// The value cut to a 32-bit integer and halved, rounding down (a >> 1).
double half(double v);
// A line for the asset manager's log, at the error level.
void logError(const std::string& text);
// The number in its shortest decimal form ("200", "12.5").
std::string shortNumber(double n);

// Where an image `src` loads from: backslashes become "/", the file name is
// the text after the last "/", the folder the text before it. A folder with
// a ".." segment, a drive letter, a NUL or a scheme leaves the resource
// roots and is refused (nothing). A rooted folder ("/ui") is taken from the
// storage root without its "/"; a relative one goes under
// "res/<resPath>/" when a resource path is given.
struct ImageSource {
    std::string fileName;
    std::string folder;
};
std::optional<ImageSource> imageSource(std::string_view src, const std::string& resPath = {});

}  // namespace rich
