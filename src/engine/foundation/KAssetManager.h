#pragma once
// KAssetManager: the engine's shared asset manager, as far as the resource
// manager uses it: queue library files, load the queue with progress, hand a
// loaded library out by name and free it. A library is held as its file's
// bytes; reading the movie-library format belongs to the engine's movie clips.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class KAssetManager {
public:
    struct Lib {
        std::string name;
        std::vector<std::uint8_t> bytes;
    };

    static KAssetManager& getInstance();

    // Queues one file: resDir + "/" + (fileDir + "/") + fileName, ".kmc"
    // added when the name has no extension.
    void addLoad(const std::string& fileName, const std::string& fileDir = {}, const std::string& resDir = "/res");
    // onProgress(0) at once, fractions below 1, then onProgress(1) when the
    // queue is empty, also when files failed (a missing file is logged and
    // passed). App storage is looked in first, then the application directory.
    void loadQueue(const std::function<void(double)>& onProgress);
    // The loaded library of that name (without extension), or null.
    std::shared_ptr<Lib> getLibObj(const std::string& name) const;
    void disposeLib(const std::string& name);
    // Forgets every library and queued file (tests, teardown).
    void clear();

private:
    struct Queued {
        std::string name;
        std::string path;
    };
    std::vector<Queued> queue_;
    std::map<std::string, std::shared_ptr<Lib>> libs_;
};
