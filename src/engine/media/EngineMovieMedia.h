#pragma once
// EngineMovieMedia: what engine clips make through the text and widget
// layer — text elements for a frame's text records (KTextField), resizable
// UI clips for symbols with a layout (KUI), books for nested clips named
// "kbook…" (KBookMovieClip). install() hands one to KMovieClip; the app's
// start-up calls it once.
#include <memory>
#include <string>

#include "engine/movie/KMovieClip.h"

class EngineMovieMedia : public IMovieMedia {
public:
    static void install();

    std::shared_ptr<pf::gpu::DisplayObject> makeTextField(const pf::Value& textRecord) override;
    void setText(pf::gpu::DisplayObject& textField, const std::string& text) override;
    std::shared_ptr<KMovieClip> makeUI(const pf::Value& libObj, const std::string& mcName, bool isInSkeleton,
                                       KMovieClip& parent) override;
    std::shared_ptr<KMovieClip> makeBook(const pf::Value& libObj, const std::string& mcName,
                                         const KMovieClipOptions& options) override;
};
