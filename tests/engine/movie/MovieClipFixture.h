#pragma once
// Engine clips on the virtual clock: libraries written by the movie-library
// builder and decoded as the asset manager decodes them, an animation clock
// of the test's own standing in for the renderer's, and textures in the
// library's texture table for the picture names img_a, img_b, img_c,
// img_1, img_2, img_3 and img_9.
#include <string>
#include <vector>

#include "../foundation/EngineFixture.h"
#include "engine/movie/KMovieClip.h"
#include "platform/gpu/Juggler.h"

class MovieClipFixture : public EngineFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // The builder's library after decoding and expansion.
    pf::Value load(pf::test::KmcBuilder& b);
    // One call of the animation clock after ms of time.
    void tick(double ms);
    // Records the events of the given types in the order they come.
    void record(KMovieClip& clip, const std::vector<std::string>& types);

    pf::gpu::Juggler juggler;
    std::vector<std::string> events;
};
