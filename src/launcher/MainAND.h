#pragma once
// MainAND: the launcher's root on the classic stage. It gates the first run
// on the agreement, makes the platform object, chooses between the stored
// and the packaged main module, loads it, hands it its configuration, puts
// it on the stage and loads it again when the module asks for a restart.
// Failures fall back to the packaged module; the fourth failure of the
// packaged module in one run leaves the app, and so does, at once, a
// packaged module that cannot be read whole (missing, unreadable, cut short).
#include <memory>
#include <optional>
#include <string>

#include "launcher/LauncherSettings.h"
#include "launcher/PlatForm_AND.h"
#include "launcher/VertionMain.h"
#include "platform/classic/LoadedModule.h"
#include "platform/classic/ModuleLoader.h"
#include "platform/classic/Sprite.h"
#include "platform/classic/Stage.h"
#include "platform/io/LocalStore.h"

namespace pf {

class MainAND : public classic::Sprite {
public:
    static constexpr double mainVer = 1.1;
    static constexpr const char* appAccessName = ".allowSensorAccess";
    static constexpr const char* kStoredModule = "Main.swf";
    static constexpr const char* kPackagedModule = "assets/Main.swf";
    static constexpr const char* kConfigClass = "com.MyClass.Config";
    static constexpr const char* kAgreementKey = "隐私+协议";
    static constexpr int kAgreementAccepted = 100;
    static constexpr int kPackagedFailuresBeforeExit = 4;
    static constexpr const char* kPrivacyPage = "/ziver/agreement/vtne/privacy.html";
    static constexpr const char* kUsePage = "/ziver/agreement/vtne/use.html";

    // Puts a new launcher on `stage` and runs its start sequence.
    static std::shared_ptr<MainAND> create(const std::shared_ptr<classic::Stage>& stage, LauncherSettings settings);
    ~MainAND() override;

    std::string_view className() const override { return "MainAND"; }

    // Unloads the module and loads the chosen module again.
    void on重启();
    // The module's way back (its `Config.FunReloadSwf`): the same; asked
    // during a frame, in the next frame's timers, once the module's code has
    // returned (several requests give one restart).
    void onModuleAsksRestart();

    // Takes the module off the stage and unloads it (the app's shutdown).
    void shutdown();

    static MainAND* instance;
    std::shared_ptr<classic::LoadedModule> loader;
    std::shared_ptr<PlatForm_AND> PF;
    bool useLocalSwf = true;
    std::string nowFile;
    int countError = 0;

    const std::shared_ptr<classic::DisplayObject>& moduleRoot() const { return root_; }
    const std::shared_ptr<classic::DisplayObject>& agreementScreen() const { return agreement_; }
    bool hasExited() const { return exited_; }

private:
    MainAND(std::weak_ptr<classic::Stage> stage, LauncherSettings settings);
    void start();
    void onAgreementAccepted();
    void chooseVersion();
    void startModule();
    void onRead(std::optional<io::Files::Bytes> bytes);
    void loadBytes(std::vector<std::uint8_t> bytes, std::vector<std::uint8_t> signature);
    void fail(const std::string& message);
    void unloadModule();
    void deleteStored();
    void exitApp(int code);
    void log(const std::string& line) const;
    int stageChildren() const;
    std::shared_ptr<io::LocalStore> store() const;

    std::weak_ptr<classic::Stage> stage_;
    LauncherSettings settings_;
    classic::ModuleLoader moduleLoader_;
    std::optional<VertionMain> version_;
    std::shared_ptr<classic::DisplayObject> root_;
    std::shared_ptr<classic::DisplayObject> agreement_;
    bool reading_ = false;
    bool exited_ = false;
    bool restartPending_ = false;
};

}  // namespace pf
