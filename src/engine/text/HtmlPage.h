#pragma once
// HtmlPage: cuts a text in the engine's rich-text markup into pages that fit
// a page box, measuring every run with the engine's text box. Each page
// string is a self-contained fragment of the same markup: elements open at a
// cut are closed at the end of one page and opened again, with the same
// attributes, at the start of the next. A line taller than the page is
// placed alone at the top of a page, so a split always ends.
#include <functional>
#include <string>
#include <vector>

#include "platform/classic/TextFormat.h"

namespace pugi {
class xml_node;
}

class HtmlPage {
public:
    // `lend` NaN means 5, `letterSpacing` NaN means 0. Throws
    // std::runtime_error when the text reads neither as markup nor escaped.
    std::vector<std::string> getTextFieldPageArr(const std::string& _text, double _w, double _h, int fontSize,
                                                 bool bold, const std::string& fontName, double fontColor,
                                                 double lend, double letterSpacing,
                                                 const std::function<void()>& flush = nullptr);
    // A copy of a format, to change for a nested element.
    static pf::classic::TextFormat cloneTextformat(const pf::classic::TextFormat& tformat) { return tformat; }

    const std::vector<std::string>& pageArr() const { return pageArr_; }

private:
    struct Open {
        std::string name;
        std::string top;
    };
    struct Context {
        std::vector<Open> arr;
        double w = 0;
    };
    void drawXML(const pugi::xml_node& node, const pf::classic::TextFormat& f, const Context& c);
    void drawText(std::string text, const pf::classic::TextFormat& f, const Context& c);
    void showImg(const pugi::xml_node& node, const pf::classic::TextFormat& f, const Context& c);
    void enter(const pf::classic::TextFormat& f);
    void turnPage(const Context& c);

    std::vector<std::string> pageArr_;
    std::string pageStr_;
    double currX_ = 0, currY_ = 0, currH_ = 0;
    bool isContent_ = false;
    double w_ = 0, h_ = 0;
    int fontSize_ = 12;
    double letterSpacing_ = 0;
};
