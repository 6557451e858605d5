// Writes killed half way, against real processes: what they leave is
// removed when a store starts, and a write still under way in another
// process is never touched.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/io/AtomicFile.h"
#include "platform/io/Files.h"
#include "platform/io/LocalStore.h"
#include "platform/io/ProtectedStore.h"
#include "platform/io/StagedCommit.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/VirtualClock.h"
#include "support/TempDir.h"

namespace pf::io {
namespace {

namespace fs = std::filesystem;

// A child process writing `bytes` to `target` with AtomicFile, held in the
// middle of the write: its bytes are in the temporary file, not yet renamed.
class StoppedWriter {
public:
    StoppedWriter(const fs::path& target, const std::string& bytes) {
        int report[2];
        int go[2];
        if (::pipe(report) != 0 || ::pipe(go) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(report[0]);
            ::close(go[1]);
            AtomicFile::midWriteHook = [&](const fs::path& temporary) {
                const std::string path = temporary.string();
                (void)!::write(report[1], path.data(), path.size());
                ::close(report[1]);
                char byte = 0;
                if (::read(go[0], &byte, 1) != 1) ::_exit(2);  // the test is gone
            };
            const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
            ::_exit(AtomicFile::write(target, std::span(data, bytes.size())) ? 0 : 1);
        }
        ::close(report[1]);
        ::close(go[0]);
        go_ = go[1];
        std::string path;
        char buffer[512];
        for (ssize_t n; (n = ::read(report[0], buffer, sizeof buffer)) > 0;)
            path.append(buffer, static_cast<std::size_t>(n));
        ::close(report[0]);
        temporary_ = path;
    }
    ~StoppedWriter() {
        if (pid_ > 0) kill();
        if (go_ >= 0) ::close(go_);
    }
    StoppedWriter(const StoppedWriter&) = delete;
    StoppedWriter& operator=(const StoppedWriter&) = delete;

    pid_t pid() const { return pid_; }
    const fs::path& temporary() const { return temporary_; }

    // kill -9, as the system or a user ends an app.
    void kill() {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    // Lets the write go on to its end; true when it succeeded.
    bool finish() {
        const char byte = 1;
        (void)!::write(go_, &byte, 1);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

private:
    pid_t pid_ = -1;
    int go_ = -1;
    fs::path temporary_;
};

TEST(AtomicFileTest, aStoreStartingRemovesWhatKilledWritersLeftAndLeavesALiveWriteAlone) {
    struct Store {
        const char* what;
        const char* file;  // in app storage
        std::function<void(Files&)> start;
    };
    const Store stores[] = {
        {"local store", "#LocalStores/ff.corvi.app.amf3",
         [](Files& files) { ASSERT_TRUE(LocalStore::open(files.roots().storage(), "ff.corvi.app", "/")); }},
        {"protected store", "#ProtectedStores/keys.amf3",
         [](Files& files) { ASSERT_TRUE(ProtectedStore::open(files.roots().storage(), "keys")); }},
        {"update store", "VerCon.data", [](Files& files) { StagedCommit::recover(files); }},
        {"listed folder", "h5/page/ver.a", [](Files& files) { ASSERT_TRUE(files.list(Root::Storage, "h5/page")); }},
    };
    for (const Store& store : stores) {
        SCOPED_TRACE(store.what);
        pf::test::TempDir tmp;
        Runtime rt{std::make_shared<VirtualClock>()};
        Files files{Roots(tmp / "app", tmp / "storage"), rt};
        const fs::path target = tmp / "storage" / store.file;

        StoppedWriter killed(target, "half");
        ASSERT_TRUE(fs::exists(killed.temporary()));
        killed.kill();
        StoppedWriter live(target, "whole");
        ASSERT_TRUE(fs::exists(live.temporary()));
        // A dead writer's file under a PID that a live process has now.
        const fs::path reused =
            target.parent_path() / ("." + target.filename().string() + ".tmp-" + std::to_string(live.pid()) + "-99");
        fs::copy_file(killed.temporary(), reused);

        store.start(files);
        EXPECT_FALSE(fs::exists(killed.temporary()));
        EXPECT_FALSE(fs::exists(reused));
        EXPECT_TRUE(fs::exists(live.temporary()));
        EXPECT_FALSE(fs::exists(target));

        EXPECT_TRUE(live.finish());
        EXPECT_EQ(tmp.read(fs::relative(target, tmp.path()).string()), "whole");
        EXPECT_FALSE(fs::exists(live.temporary()));
    }
}

}  // namespace
}  // namespace pf::io
