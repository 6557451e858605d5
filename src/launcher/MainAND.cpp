// MainAND: start sequence, version choice, module loading, failure fallback
// and restart.
#include "launcher/MainAND.h"

#include <exception>
#include <stdexcept>
#include <string_view>

#include "launcher/V_Licence.h"
#include "platform/classic/ModuleFiles.h"
#include "platform/classic/StoredFile.h"
#include "platform/dyn/Fn.h"
#include "platform/io/StagedCommit.h"
#include "platform/runtime/LogOutput.h"

namespace pf {

MainAND* MainAND::instance = nullptr;

namespace {

constexpr int kExitFailure = 1;
constexpr std::string_view kAccessMark = "allowe";

}  // namespace

std::shared_ptr<MainAND> MainAND::create(const std::shared_ptr<classic::Stage>& stage, LauncherSettings settings) {
    std::shared_ptr<MainAND> launcher(new MainAND(stage, std::move(settings)));
    stage->addChild(launcher);
    launcher->start();
    return launcher;
}

MainAND::MainAND(std::weak_ptr<classic::Stage> stage, LauncherSettings settings)
    : stage_(std::move(stage)),
      settings_(std::move(settings)),
      moduleLoader_(*settings_.runtime, settings_.trustedKey) {}

MainAND::~MainAND() {
    if (instance == this) instance = nullptr;
}

void MainAND::log(const std::string& line) const { pf::LogOutput::write(line); }

int MainAND::stageChildren() const {
    auto stage = stage_.lock();
    return stage ? stage->numChildren() : 0;
}

std::shared_ptr<io::LocalStore> MainAND::store() const {
    const std::string name = settings_.applicationId.empty() ? "LSOM" : settings_.applicationId;
    auto found = io::LocalStore::open(settings_.files->roots().storage(), name, "/");
    if (!found) found = io::LocalStore::open(settings_.files->roots().storage(), "LSOM", "/");
    return found;
}

void MainAND::start() {
    instance = this;
    log("舞台上实例共有：" + std::to_string(stageChildren()));
    if (const std::string_view notice = classic::ModuleSignature::testKeyNotice(); !notice.empty())
        log(std::string(notice));
    auto stage = stage_.lock();
    if (!stage) return;
    // Landscape: the wider side across.
    if (stage->stageHeight() > stage->stageWidth()) stage->setStageSize(stage->stageHeight(), stage->stageWidth());
    if (stage->numChildren() > 1) {
        stage->removeChild(this);
        if (instance == this) instance = nullptr;
        return;
    }
    auto lso = store();
    const Value mark = lso ? lso->get(kAgreementKey) : Value();
    if (mark.isNumber() && mark.toNumber() >= kAgreementAccepted) {
        chooseVersion();
        startModule();
        return;
    }
    const std::string privacy = settings_.agreementHost + kPrivacyPage;
    const std::string use = settings_.agreementHost + kUsePage;
    std::weak_ptr<MainAND> weak = std::static_pointer_cast<MainAND>(shared_from_this());
    auto accepted = [weak] {
        if (auto self = weak.lock()) self->onAgreementAccepted();
    };
    if (settings_.makeAgreement) {
        agreement_ = settings_.makeAgreement(privacy, use, accepted);
    } else {
        Value data = Value::object();
        data.set("url1", privacy);
        data.set("url2", use);
        agreement_ = V_Licence::create(data, [accepted](const std::string&) { accepted(); },
                                       settings_.agreementHost, *settings_.runtime,
                                       {settings_.agreementHost, settings_.websiteHost});
    }
    if (agreement_) stage->addChild(agreement_);
}

void MainAND::onAgreementAccepted() {
    if (!agreement_) return;
    if (auto* parent = agreement_->parent()) parent->removeChild(agreement_.get());
    agreement_.reset();
    if (auto lso = store()) {
        lso->set(kAgreementKey, kAgreementAccepted);
        if (!lso->flush()) log("ERROR::" + std::string(kAgreementKey) + " could not be saved");
    }
    const auto* mark = reinterpret_cast<const std::uint8_t*>(kAccessMark.data());
    settings_.files->write(io::Root::Storage, appAccessName, std::span<const std::uint8_t>(mark, kAccessMark.size()));
    chooseVersion();
    startModule();
}

void MainAND::chooseVersion() {
    // An update cut during its commit is completed (or dropped) first, so the
    // map and the module read below are the ones the update left whole.
    if (io::StagedCommit::recover(*settings_.files)) log("完成中断的更新");
    version_.emplace(*settings_.files);
    useLocalSwf = !(version_->getVer("Main") > mainVer);
}

void MainAND::startModule() {
    if (exited_) return;
    if (!PF) {
        std::weak_ptr<MainAND> weak = std::static_pointer_cast<MainAND>(shared_from_this());
        PF = PlatForm_AND::create(
            [weak] {
                if (auto self = weak.lock()) self->startModule();
            },
            *settings_.files, *settings_.runtime);
        return;
    }
    io::Root root = io::Root::Application;
    if (!useLocalSwf) {
        // Anything at the name counts, also what is not a readable file (a
        // folder, a pipe, a link): its read fails and it is deleted as a bad
        // stored module, rather than met again at every start.
        if (settings_.files->hasEntry(io::Root::Storage, kStoredModule)) {
            root = io::Root::Storage;
            nowFile = kStoredModule;
        } else {
            log("没能找到保存的Main.swf");
            useLocalSwf = true;
        }
    }
    if (useLocalSwf) nowFile = kPackagedModule;
    if (useLocalSwf && !settings_.files->exists(root, nowFile)) {
        log("找不到swf，强制关闭！");
        exitApp(kExitFailure);
        return;
    }
    std::weak_ptr<MainAND> weak = std::static_pointer_cast<MainAND>(shared_from_this());
    settings_.files->readAsync(
        root, nowFile,
        [weak](std::optional<io::Files::Bytes> bytes) {
            if (auto self = weak.lock()) self->onRead(std::move(bytes));
        },
        io::ReadLimit::kModule);
}

void MainAND::onRead(std::optional<io::Files::Bytes> bytes) {
    if (exited_) return;
    if (!bytes && !useLocalSwf) {
        // Storage is not trusted: a stored module that cannot be read is a
        // bad one, and the packaged module is there to fall back on.
        deleteStored();
        fail("打开swf报错：" + nowFile);
        return;
    }
    if (!bytes) {
        log("打开swf报错，强制关闭！" + nowFile);
        exitApp(kExitFailure);
        return;
    }
    if (loader) return;
    std::vector<std::uint8_t> module;
    std::vector<std::uint8_t> signature;
    if (!useLocalSwf) {
        std::string error;
        if (auto payload = classic::StoredFile::read(*bytes, &error)) module = std::move(*payload);
        const std::string sigName = std::string(kStoredModule) + std::string(classic::ModuleFiles::kSignatureSuffix);
        if (auto sig = settings_.files->read(io::Root::Storage, sigName, io::ReadLimit::kSignature))
            signature = std::move(*sig);
    } else {
        module = std::move(*bytes);
    }
    if (module.empty()) {
        deleteStored();
        fail("加载的swf长度为0！");
        return;
    }
    loadBytes(std::move(module), std::move(signature));
}

void MainAND::loadBytes(std::vector<std::uint8_t> bytes, std::vector<std::uint8_t> signature) {
    classic::ModuleImage image;
    image.name = nowFile;
    image.origin = useLocalSwf ? classic::ModuleOrigin::Packaged : classic::ModuleOrigin::Stored;
    image.bytes = std::move(bytes);
    image.signature = std::move(signature);
    classic::LoadOptions options;
    options.requiredClasses.push_back(kConfigClass);
    auto result = moduleLoader_.load(image, options);
    if (!result) {
        if (useLocalSwf && result.error().code == classic::ModuleError::Code::CutShort) {
            // The packaged file ends inside the module it begins: a damaged
            // install, which stops the app as a file that cannot be read
            // whole does, leaving storage as it is (no retry reads more of it).
            log("打开swf报错，强制关闭！" + result.error().message);
            exitApp(kExitFailure);
            return;
        }
        deleteStored();
        if (result.error().code == classic::ModuleError::Code::MissingClass) {
            fail("applicationDomain没有com.MyClass.Config!!");
        } else {
            fail(result.error().message);
        }
        return;
    }
    loader = result.value();
    // Says which module runs: the packaged one or an update, its signature checked.
    if (!useLocalSwf) log("使用更新的主SWF：" + nowFile + "，版本" + Value(version_->getVer("Main")).toString());
    try {
        const ClassRecord* rootClass =
            loader->rootClass().empty() ? nullptr : loader->findClass(loader->rootClass());
        if (rootClass && rootClass->constructible()) root_ = rootClass->construct().template asHost<classic::DisplayObject>();
        if (!root_) throw std::runtime_error("the module has no display root");
        std::weak_ptr<MainAND> weak = std::static_pointer_cast<MainAND>(shared_from_this());
        const bool injected = loader->setStatic(kConfigClass, "VerMain", mainVer) &&
                              loader->setStatic(kConfigClass, "PF", Value(std::static_pointer_cast<Host>(PF))) &&
                              loader->setStatic(kConfigClass, "Platform", PF->Platform) &&
                              loader->setStatic(kConfigClass, "FunReloadSwf", Value(Fn::make([weak] {
                                                    if (auto self = weak.lock()) self->onModuleAsksRestart();
                                                })));
        if (!injected) throw std::runtime_error("com.MyClass.Config lacks a launcher setting");
        log("将主SWF添加到stage！" + std::to_string(stageChildren()));
        auto stage = stage_.lock();
        if (stage && stage->numChildren() == 1 && stage->getChildAt(0) == this) {
            stage->addChild(root_);
        } else {
            log("主SWF没有添加到stage：舞台上还有其他实例" + std::to_string(stageChildren()));
        }
    } catch (const std::exception& e) {
        deleteStored();
        fail(e.what());
    }
}

void MainAND::fail(const std::string& message) {
    log("ERROR::" + message);
    if (useLocalSwf && ++countError >= kPackagedFailuresBeforeExit) {
        exitApp(kExitFailure);
        return;
    }
    if (version_) version_->clearMain();
    unloadModule();
    useLocalSwf = true;
    startModule();
}

void MainAND::deleteStored() {
    if (useLocalSwf) return;
    classic::ModuleFiles::removeStored(*settings_.files, kStoredModule);
}

void MainAND::unloadModule() {
    if (root_) {
        if (auto* parent = root_->parent()) parent->removeChild(root_.get());
        root_.reset();
    }
    if (loader) {
        // Callbacks the module left with the platform object are its code,
        // and the stage's input targets may be its objects.
        if (PF) PF->forgetModule();
        if (auto stage = stage_.lock()) stage->forgetInputTargets();
        auto module = std::move(loader);
        loader.reset();
        module->unload();
    }
}

void MainAND::onModuleAsksRestart() {
    if (exited_ || restartPending_) return;
    if (!settings_.runtime->inFrame()) {
        on重启();
        return;
    }
    // Asked during a frame, from inside the module's own code (a button's
    // handler, a frame function): the unload waits for the next frame's
    // timers, when none of the module's code is on the stack and none of its
    // objects is in use.
    restartPending_ = true;
    std::weak_ptr<MainAND> weak = std::static_pointer_cast<MainAND>(shared_from_this());
    settings_.runtime->setTimeout(0, [weak] {
        if (auto self = weak.lock()) {
            self->restartPending_ = false;
            self->on重启();
        }
    });
}

void MainAND::on重启() {
    if (exited_) return;
    unloadModule();
    log("舞台上实例共有：" + std::to_string(stageChildren()));
    if (auto stage = stage_.lock()) {
        for (int i = stage->numChildren() - 1; i >= 0 && stage->numChildren() > 1; --i) {
            if (stage->getChildAt(i) != this) stage->removeChildAt(i);
        }
    }
    chooseVersion();
    startModule();
}

void MainAND::shutdown() { unloadModule(); }

void MainAND::exitApp(int code) {
    exited_ = true;
    unloadModule();
    settings_.runtime->requestExit(code);
}

}  // namespace pf
