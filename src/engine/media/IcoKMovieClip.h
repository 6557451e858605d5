#pragma once
// IcoKMovieClip: an engine clip used as a tappable icon (the mission marker
// above a game sprite). It remembers its size as built and lays an invisible
// quad over the first area of its frame, so a touch anywhere in that area
// lands on it, also where the artwork is transparent.
#include <memory>
#include <string>

#include "engine/movie/KMovieClip.h"

class IcoKMovieClip : public KMovieClip {
public:
    static std::shared_ptr<IcoKMovieClip> create(const pf::Value& libObj, const std::string& mcName = {},
                                                 double scale = 1, const Options& options = {});
    explicit IcoKMovieClip(const Options& options) : KMovieClip(options) {}
    ~IcoKMovieClip() override;

    void dispose() override;

    // The measured size right after construction.
    double srcWidth = 0;
    double srcHeight = 0;
};
