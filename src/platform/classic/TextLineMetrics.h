#pragma once
// The measures of one laid-out line of a classic text field, in the field's
// pixels, for code that places things beside or under its text.
namespace pf::classic {

struct TextLineMetrics {
    // Where the line's text starts (the gutter, or further in when centred or
    // right-aligned) and how wide it is drawn.
    double x = 0;
    double width = 0;
    // From the line's top to the next line's top, less `leading`.
    double height = 0;
    // Extra space under the line.
    double leading = 0;
};

}  // namespace pf::classic
