// Reporting of errors that reach the top of a frame.
#include "core/CoreHooks.h"

#include <stdexcept>

#include "core/Config.h"

// Empties the static hooks and gives uncaught errors a last stop: the installed handler takes the
// error first, and without one, or when the handler itself throws, a line goes to the log.
void CoreHooks::reportUncaught(std::exception_ptr error) noexcept {
    try {
        if (uncaughtError) {
            uncaughtError(error);
            return;
        }
        // Rethrowing is the way to get the type back out of the pointer, so that a standard
        // exception can be logged with its message.
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        // Logging can throw too, and an exception leaving this noexcept function would end the
        // process.
        try {
            Config::Log("未捕获的错误：", e.what());
        } catch (...) {
        }
    } catch (...) {
        try {
            Config::Log("未捕获的错误");
        } catch (...) {
        }
    }
}

// The list is kept by hand: a hook added to the class needs its line here, or it outlives the
// teardown.
void CoreHooks::clearAll() {
    trace = nullptr;
    debugTrace = nullptr;
    removeLoadingSmall = nullptr;
    destroyLayers = nullptr;
    destroyGpuLayers = nullptr;
    destroyTextInputs = nullptr;
    destroySocket = nullptr;
    destroySoundManager = nullptr;
    closeGpu = nullptr;
    initLayers = nullptr;
    destroyServerTable = nullptr;
    destroyTextGlyphs = nullptr;
    makeTmpTween = nullptr;
    fadeTo = nullptr;
    pauseClips = nullptr;
    resumeClips = nullptr;
    pauseSounds = nullptr;
    resumeSounds = nullptr;
    holdServerCommands = nullptr;
    describeRuntime = nullptr;
    setAsyncTextureUpload = nullptr;
    uncaughtError = nullptr;
    makeGpuRoot = nullptr;
    gpuViewLayer = nullptr;
    gpuTopLayer = nullptr;
    setGpuRootVisible = nullptr;
    gpuRootVisible = nullptr;
    refitLayers = nullptr;
    createSourceManager = nullptr;
    setResourcePacing = nullptr;
    showLossOverlay = nullptr;
    removeLossOverlay = nullptr;
    recoverAlert = nullptr;
    askAlert = nullptr;
    keyToAlert = nullptr;
    showAlert = nullptr;
}
