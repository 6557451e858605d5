// The process's current file dialogs, the stand-in until a platform installs its own.
#include "platform/io/FileDialogs.h"

#include <utility>

#include "platform/io/FileDialogsStandIn.h"

namespace pf::io {

namespace {

std::shared_ptr<FileDialogs>& slot() {
    static std::shared_ptr<FileDialogs> dialogs;
    return dialogs;
}

}  // namespace

FileDialogs::~FileDialogs() = default;

FileDialogs& FileDialogs::current() {
    auto& dialogs = slot();
    if (!dialogs) dialogs = std::make_shared<FileDialogsStandIn>(true);
    return *dialogs;
}

std::shared_ptr<FileDialogs> FileDialogs::install(std::shared_ptr<FileDialogs> dialogs) {
    return std::exchange(slot(), std::move(dialogs));
}

}  // namespace pf::io
