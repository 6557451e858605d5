// The resource manager fixture.
#include "SourceFixture.h"

#include <filesystem>

#include "support/BundleBuilder.h"
#include "support/KmcBuilder.h"
#include "bundle/source/MySourceManagerOne.h"
#include "bundle/tools/Tool_BitmapData.h"
#include "engine/foundation/KAssetManager.h"
#include "net/MyResourceVersion.h"
#include "platform/dyn/Amf3.h"
#include "platform/dyn/ByteArray.h"
#include "platform/dyn/Json.h"
#include "platform/dyn/Object.h"
#include "core/MainManager.h"
#include "core/MyEventManager.h"
#include "platform/gpu/BitmapData.h"
#include "platform/io/Files.h"

// Gives each test its own file roots, a frame counter that it steps by hand, and a record of the
// progress events. The writers fill app/ or storage/, writeVersions() makes the stored copies
// count as updated, and load() pushes a list through the manager by way of stepUntil() and step().
// Much of what is touched here is static or process-wide, so SetUp starts from defaults and
// TearDown clears or restores it. The base fixture is set up first and torn down before the old
// file roots return.
void SourceFixture::SetUp() {
    DisplayFixture::SetUp();
    MySourceManager::restoreDefaults();
    MySourceManager::installHooks();
    MySourceManager_App::updateStore = nullptr;
    savedRoots_ = pf::io::Files::instance().roots();
    std::filesystem::create_directories(dir / "app");
    std::filesystem::create_directories(dir / "storage");
    pf::io::Files::instance().setRoots(pf::io::Roots(dir / "app", dir / "storage"));
    setDevice(1280, 640);
    startLoop();
    startGpu();
    listener_ = pf::Fn::make([this](const pf::Value& v) { progress.push_back({frame, v}); });
    bus().addListenF("加载进度", listener_);
}

// Ends the manager before its hooks and stores are taken away, so that nothing is still being
// loaded while they disappear.
void SourceFixture::TearDown() {
    MySourceManager::destroyF();
    MySourceManagerOne::waiteClear.clear();
    MySourceManager::restoreDefaults();
    MySourceManager_App::updateStore = nullptr;
    // The sound hooks can hold references to local variables of the test body, which are gone by
    // now.
    MySourceManager_App::addSound = nullptr;
    MySourceManager_App::removeSound = nullptr;
    // Keeps this test's version map from being seen by the next one.
    MyResourceVersion::instance = nullptr;
    KAssetManager::getInstance().disposeAll(pf::Value::null(), true);
    DisplayFixture::TearDown();
    pf::io::Files::instance().setRoots(savedRoots_);
}

MyEventManager& SourceFixture::bus() { return *MainManager::getInstence().MEM; }

void SourceFixture::step(int frames) {
    for (int i = 0; i < frames; ++i) {
        // Counted before the step, so an event sent during the first step carries frame 1.
        ++frame;
        runtime.step();
    }
}

// The condition is tested before each step, so one that already holds costs no frame, and once
// more after the last step.
bool SourceFixture::stepUntil(const std::function<bool()>& done, int frames) {
    for (int i = 0; i < frames && !done(); ++i) step();
    return done();
}

void SourceFixture::load(const pf::Value& list) {
    bool over = false;
    sm().addTexture(list, pf::Value(pf::Fn::make([&over] { over = true; })));
    // A failed ASSERT returns from load() only; the test body goes on with its next line.
    ASSERT_TRUE(stepUntil([&] { return over; }));
}

void SourceFixture::writeApp(const std::string& name, const std::string& bytes) const {
    dir.write("app/" + name, bytes);
}

void SourceFixture::writeStorage(const std::string& name, const std::string& bytes) const {
    dir.write("storage/" + name, bytes);
}

std::string SourceFixture::png(std::uint32_t argb, int size) {
    auto bytes = Tool_BitmapData::on变为ByteArray(std::make_shared<pf::gpu::BitmapData>(size, size, argb));
    return std::string(bytes->bytes().begin(), bytes->bytes().end());
}

void SourceFixture::writeBundle(bool storage, const std::string& folder, const std::string& name) const {
    pf::test::BundleBuilder b(name);
    b.picture("img_a", 8, 8, 0xFF00FF00).section("img", "img_a", pf::Json::parseOrNull("[0, 0]"));
    writeBundle(b, storage, folder);
}

void SourceFixture::writeBundle(const pf::test::BundleBuilder& b, bool storage, const std::string& folder) const {
    std::filesystem::path target = dir / (storage ? "storage" : "app") / folder;
    std::filesystem::create_directories(target);
    b.write(target);
    if (storage) {
        // Updated copies keep the atlas description as one AMF 3 text.
        std::vector<std::uint8_t> xml = pf::amf3::encode(pf::Value(b.atlasXml()));
        // Written after b.write(), so this encoded form is what remains under that name.
        dir.write("storage/" + folder + "/" + b.name() + ".xml", std::string(xml.begin(), xml.end()));
    }
}

void SourceFixture::writeVersions(const std::vector<std::string>& ids) const {
    pf::Value map = pf::Value::object();
    for (const std::string& id : ids) map.asObject()->set(id, pf::Value(1));
    std::vector<std::uint8_t> bytes = pf::amf3::encode(map);
    writeStorage(MyResourceVersion::kVersionFile, std::string(bytes.begin(), bytes.end()));
    // The old instance is dropped once the new file is in place, so the getInstance() call below
    // starts afresh.
    MyResourceVersion::instance = nullptr;
    MySourceManager_App::updateStore = MyResourceVersion::instance
                                           ? MyResourceVersion::instance
                                           : (MyResourceVersion::getInstance(), MyResourceVersion::instance);
}

std::string SourceFixture::kmc(const std::string& file) {
    // For "assets/lib/lib.kmc" the folder goes first, leaving "lib.kmc", and the cut at the first
    // dot then leaves "lib".
    std::string name = file.substr(file.rfind('/') + 1);
    name = name.substr(0, name.find('.'));
    pf::test::KmcBuilder b(name);
    b.symbol("root").frames(2).layer({pf::test::KmcBuilder::key("img_a").span(1)});
    std::vector<std::uint8_t> bytes = b.bytes();
    return std::string(bytes.begin(), bytes.end());
}
