#pragma once
// IDisplay: what every element that a movie clip places on one of its frame
// layers offers: its layer depth (the clip keeps its children ordered by
// it; -1 means no layer placed it), the link name it shows, the link name it
// was first made from (link overrides match this one; null takes part in
// none), and relinking to another link name of a library (given as a
// library object or a library name).
#include <optional>
#include <string>

#include "platform/dyn/Value.h"

class IDisplay {
public:
    virtual ~IDisplay() = default;

    virtual int img_depth() const = 0;
    virtual void img_depth(int depth) = 0;
    virtual std::optional<std::string> displayLibName() const = 0;
    // Implementers that keep a settable name store it; the others ignore it.
    virtual void displayLibName(const std::string& name) = 0;
    virtual std::optional<std::string> displaySrcLibName() const = 0;
    virtual void setDisplayLinkName(const std::string& mcName, const pf::Value& libObj) = 0;
};
