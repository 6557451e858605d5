#pragma once
// KGameMovieClip: an engine game clip made from a library the engine's asset
// manager holds. Only the lookup is here so far: the shown symbol's record
// (expanded by the asset manager); playback comes with the engine clips.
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
