/*
 * Passes each request of the movie layer for text, a UI clip or a book on to the class that builds
 * it, through one installed object that adds no state of its own.
 */
#include "engine/media/EngineMovieMedia.h"

#include "engine/media/KBookMovieClip.h"
#include "engine/media/KUI.h"
#include "engine/text/KTextField.h"

void EngineMovieMedia::install() { KMovieClip::installMedia(std::make_shared<EngineMovieMedia>()); }

std::shared_ptr<pf::gpu::DisplayObject> EngineMovieMedia::makeTextField(const pf::Value& textRecord) {
    return KTextField::fromMovieRecord(textRecord);
}

// The cast lets setText be called with a display that is no KTextField; such a display is left as
// it is.
void EngineMovieMedia::setText(pf::gpu::DisplayObject& textField, const std::string& text) {
    if (auto* tf = dynamic_cast<KTextField*>(&textField)) tf->text(text);
}

std::shared_ptr<KMovieClip> EngineMovieMedia::makeUI(const pf::Value& libObj, const std::string& mcName,
                                                     bool isInSkeleton, KMovieClip& parent) {
    return KUI::create(libObj, mcName, isInSkeleton, 1, true, &parent);
}

std::shared_ptr<KMovieClip> EngineMovieMedia::makeBook(const pf::Value& libObj, const std::string& mcName,
                                                       const KMovieClipOptions& options) {
    return KBookMovieClip::create(libObj, mcName, 1, options);
}
