// The launcher fixture: roots, module files and the signing key.
#include "LauncherFixture.h"

#include "platform/classic/StoredFile.h"
#include "platform/dyn/Amf3.h"
#include "platform/io/LocalStore.h"
#include "platform/runtime/VirtualClock.h"
#include "support/BuiltFile.h"
#include "support/TestSigningKey.h"

namespace pf::test {

// Builds the world a launcher test runs in: a runtime on a virtual clock, files over two temporary
// folders and a stage of 1280 by 720. Tests first place modules, the version map and the agreement
// mark, then launch, and then step the runtime to let the start proceed. The signing helper and
// the settings use the same test key, so what storeModule signs by default matches the key the
// launcher trusts.
LauncherFixture::LauncherFixture()
    : runtime(std::make_shared<VirtualClock>()),
      files(std::make_unique<io::Files>(io::Roots(app.path(), storage.path()), runtime)),
      stage(classic::Stage::create(runtime)) {
    stage->setStageSize(1280, 720);
}

// The launcher goes first, while the stage, files and runtime it was given still exist. A test may
// already have dropped it, hence the null check.
LauncherFixture::~LauncherFixture() {
    if (launcher) launcher->shutdown();
    stage->removeChildren();
    launcher.reset();
}

const std::vector<std::uint8_t>& LauncherFixture::mainModule() {
    // Read once per process and shared by reference; a test that alters the bytes works on its own
    // copy.
    static const auto bytes = BuiltFile::read(PF_MAIN_MODULE);
    return bytes;
}

const std::vector<std::uint8_t>& LauncherFixture::moduleWithoutConfig() {
    static const auto bytes = BuiltFile::read(PF_MAIN_MODULE_NOCONFIG);
    return bytes;
}

const std::vector<std::uint8_t>& LauncherFixture::failingModule() {
    static const auto bytes = BuiltFile::read(PF_FAILING_MODULE);
    return bytes;
}

void LauncherFixture::packModule(const std::vector<std::uint8_t>& bytes) {
    ASSERT_TRUE(files->write(io::Root::Application, MainAND::kPackagedModule, bytes));
}

void LauncherFixture::storeModule(const std::vector<std::uint8_t>& bytes, const std::vector<std::uint8_t>* signature) {
    ASSERT_TRUE(files->write(io::Root::Storage, MainAND::kStoredModule, classic::StoredFile::write(bytes)));
    std::vector<std::uint8_t> sig;
    if (signature) {
        sig = *signature;
    } else {
        // The signature covers the bare module bytes, not the wrapped form written to storage.
        const auto made = TestSigningKey::signer().sign(bytes);
        sig.assign(made.begin(), made.end());
    }
    ASSERT_TRUE(files->write(io::Root::Storage, std::string(MainAND::kStoredModule) + ".sig", sig));
}

void LauncherFixture::writeVersionMap(const Value& map) {
    ASSERT_TRUE(files->write(io::Root::Storage, VertionMain::kFileName, amf3::encode(map)));
}

void LauncherFixture::markAgreementAccepted(double mark) {
    auto store = io::LocalStore::open(storage.path(), "LSOM", "/");
    ASSERT_TRUE(store);
    store->set(MainAND::kAgreementKey, mark);
    // A failed assertion leaves only this helper, not the test that called it.
    ASSERT_TRUE(store->flush());
}

LauncherSettings LauncherFixture::settings() {
    LauncherSettings s;
    // The launcher gets plain pointers to the fixture's members, so it must not outlive the
    // fixture.
    s.runtime = &runtime;
    s.files = files.get();
    s.trustedKey = classic::ModuleSignature(TestSigningKey::signer().publicKey());
    return s;
}

std::shared_ptr<MainAND> LauncherFixture::launch() {
    // An earlier launcher is not shut down here, so a test that launches twice clears it and the
    // stage first.
    launcher = MainAND::create(stage, settings());
    return launcher;
}

Value LauncherFixture::configStatic(const std::string& name) const {
    if (!launcher || !launcher->loader) return Value();
    return launcher->loader->getStatic(MainAND::kConfigClass, name);
}

}  // namespace pf::test
