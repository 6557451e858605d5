#pragma once
// MyANE: the wrapper of the app's own native extension "ff.corvi.myane".
// Its one function "MyFun" takes a sub-command and its arguments and answers
// at once; later answers come as status events of a code and a level, all of
// which go to `FunEvent`. The main module reaches the context as `MANE.EC`
// and calls it as `EC.call("MyFun", command, ...)`.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/dyn/Host.h"
#include "platform/dyn/Value.h"
#include "platform/media/NativeExtension.h"
#include "platform/runtime/Runtime.h"

namespace pf {

class MyANE final : public Host {
public:
    using StatusFun = std::function<void(const std::string& code, const std::string& level)>;

    static constexpr const char* kExtensionId = "ff.corvi.myane";
    static constexpr const char* kFunction = "MyFun";

    explicit MyANE(Runtime& runtime = Runtime::instance());
    ~MyANE() override;
    MyANE(const MyANE&) = delete;
    MyANE& operator=(const MyANE&) = delete;

    // "MyFun" with the sub-command first; undefined when this build has no
    // such extension.
    Value myFun(const std::string& command, const ValueList& args = {}) const;

    // Null when this build has no such extension.
    std::shared_ptr<media::NativeExtension> EC;
    StatusFun FunEvent;

    std::string_view className() const override { return "MyANE"; }
    bool hasProperty(std::string_view name) const override { return name == "EC"; }
    Value getProperty(std::string_view name) const override;

private:
    // `EC` as the main module sees it.
    Value context_;
};

}  // namespace pf
