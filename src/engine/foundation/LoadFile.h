#pragma once
// LoadFile: a serial file loader. It serves one request at a time, in order
// of arrival, through the host's asynchronous read hook, and answers each
// request exactly once (unless cancelled) with a result code, 10 ms after its
// read ended; the next waiting request starts 20 ms after the previous one
// ended. Both delays run on the runtime's wall-clock timers, not on the
// engine clock, so they go on while the engine is paused.
//
// cancelLoad drops only this loader's requests and reads: another loader's
// reads (a private asset manager's) go on and are answered.
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/foundation/Util.h"
#include "platform/dyn/Value.h"

namespace pf::gpu {
class BitmapData;
}

class LoadFile {
public:
    static constexpr int NO_EXISTS = 0;  // declared; a missing file is IO_ERROR
    static constexpr int READ_SUCCESS = 1;
    static constexpr int IO_ERROR = 2;
    static constexpr double kAnswerDelayMs = 10;
    static constexpr double kNextRequestDelayMs = 20;

    struct Result {
        int code = IO_ERROR;
        std::shared_ptr<Util::Bytes> bytes;               // binary reads
        std::shared_ptr<pf::gpu::BitmapData> picture;     // display reads
    };
    using LoadRet = std::function<void(const Result& result, const pf::Value& cs)>;

    LoadFile();
    ~LoadFile();
    LoadFile(const LoadFile&) = delete;
    LoadFile& operator=(const LoadFile&) = delete;

    // Reads the path as given.
    void load(const std::string& filePath, LoadRet loadRet, pf::Value cs = pf::Value::null(),
              bool isLoadBinary = true, int loadType = 0);
    // Reads Util::tmpDirectoryPath + filePath.
    void loadTmpApplicationPath(const std::string& filePath, LoadRet loadRet, pf::Value cs = pf::Value::null(),
                                bool isLoadBinary = true, int loadType = 0);
    // Reads Util::applicationDirectoryPath + filePath.
    void loadApplicationPath(const std::string& filePath, LoadRet loadRet, pf::Value cs = pf::Value::null(),
                             bool isLoadBinary = true, int loadType = 0);
    // Drops the request being served and every waiting one without answers;
    // an answer already scheduled still arrives.
    void cancelLoad();

    bool isLoadTmpPath() const;
    // A request is being served, or the next one is about to start.
    bool busy() const;
    std::size_t waiting() const;

private:
    struct State;
    std::shared_ptr<State> s_;
};
