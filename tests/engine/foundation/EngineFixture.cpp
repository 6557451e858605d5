// The engine foundation fixture.
#include "EngineFixture.h"

#include <fstream>

#include "engine/foundation/AppLoadFile.h"
#include "engine/foundation/KSetTimeout.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/Util.h"
#include "platform/io/Files.h"

// Gives each test an engine of its own: SetUp points the file roots at temporary folders, fills
// Util's static hooks and empties the shared asset manager, and TearDown takes this back. The
// runtime and log hooks hold this, so they must be cleared before the fixture goes. The helpers
// write files below those roots, queue loads and run frames until an answer has come.
void EngineFixture::SetUp() {
    savedRoots_ = pf::io::Files::instance().roots();
    std::filesystem::create_directories(dir / "app");
    std::filesystem::create_directories(dir / "storage");
    pf::io::Files::instance().setRoots(pf::io::Roots(dir / "app", dir / "storage"));
    Util::hostRuntime = [this]() -> pf::Runtime& { return runtime; };
    Util::tmpDirectoryPath = (dir / "storage").string();
    Util::applicationDirectoryPath = (dir / "app").string();
    Util::getFileByteArray = &AppLoadFile::getFileByteArray;
    Util::getFileByteArraySync = &AppLoadFile::getFileByteArraySync;
    Util::cancelSyncLoad = &AppLoadFile::cancelSyncLoad;
    Util::resetClock();
    Util::resetSettings();
    assets().disposeAll(pf::Value::null(), true);
    assets().logFun = [this](const std::string& line, int type) {
        if (type == Log::ERROR) errors.push_back(line);
    };
}

void EngineFixture::TearDown() {
    Util::forgetRegistrations();
    // Assets, loads and timers are shut down while the hooks are still set; the hooks go after
    // that, and the saved roots come back last.
    assets().disposeAll(pf::Value::null(), true);
    assets().logFun = nullptr;
    AppLoadFile::cancelSyncLoad();
    KSetTimeout::dispose();
    Util::resetClock();
    Util::resetSettings();
    Util::staticObj() = pf::Value::object();
    Util::checkIsHoldLib = nullptr;
    Util::hostRuntime = nullptr;
    Util::getFileByteArray = nullptr;
    Util::getFileByteArraySync = nullptr;
    Util::cancelSyncLoad = nullptr;
    pf::io::Files::instance().setRoots(savedRoots_);
}

// done is asked before each frame, so a condition that already holds costs no frame. It is asked
// once more at the end, so it must be harmless to repeat.
bool EngineFixture::stepUntil(const std::function<bool()>& done, int frames) {
    for (int i = 0; i < frames && !done(); ++i) step();
    return done();
}

namespace {

void writeFile(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
    // An output stream doesn't create missing folders, and names such as "res/x.kmc" need one.
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

void EngineFixture::writeApp(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
    writeFile(dir / "app" / name, bytes);
}

void EngineFixture::writeStorage(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
    writeFile(dir / "storage" / name, bytes);
}

void EngineFixture::writeApp(const std::string& name, const std::string& text) const {
    writeApp(name, std::vector<std::uint8_t>(text.begin(), text.end()));
}

pf::test::KmcBuilder EngineFixture::library(const std::string& name) {
    pf::test::KmcBuilder b(name);
    b.symbol("root").frames(2).layer({pf::test::KmcBuilder::key("img_a").span(1)});
    return b;
}

std::shared_ptr<std::vector<pf::Value>> EngineFixture::addRecorded(const std::string& name, const pf::Value& dir) {
    // The callback shares ownership of the list, so an answer that arrives after the caller has
    // dropped its pointer still has somewhere to go.
    auto got = std::make_shared<std::vector<pf::Value>>();
    assets().addLoad(name, dir, pf::Fn::make([got](const pf::Value& obj, const pf::Value&) { got->push_back(obj); }));
    return got;
}
