#pragma once
// KGameMovieClip: an engine game clip made from a library the engine's asset
// manager holds. Only the lookup is here: the shown symbol's record stays
// null until the engine reads the movie-library format, so the resource
// manager never hands out an engine clip without symbol data.
#include <string>

#include "platform/dyn/Value.h"

class KGameMovieClip {
public:
    // Logs "没有在内存中找到库文件:" + library when the engine does not hold it.
    explicit KGameMovieClip(const std::string& library, const std::string& mcName = {});

    // The shown symbol's record; null when there is none.
    pf::Value mcObj = pf::Value::null();
    std::string library;
    std::string classLink;
};
