#pragma once
// MyLoader: loads one resource, a picture, bytes or a text, from a URL or a
// picture from bytes, and calls back once with the result or null. The sound
// manager loads sound files with it, the resource loaders JSON texts, the
// picture picker decodes picked files, and component scripts load pictures
// and texts.
//
// A URL is either http:// or https:// (fetched with the platform's HTTP
// client), or a packaged file: "app:/x" or a plain relative "x" in the
// application directory (a query after "?" is ignored). App storage is not
// reachable this way: scripts load with this class, and app storage holds
// the stores and downloads, which are not theirs to read. A name that would
// leave its root, and any other scheme, fail like a missing file. Every outcome arrives on a later frame, except that
// "bytePic" without bytes answers null at once.
//
// A loader keeps itself alive while its load runs; the callback (or
// destroyF) ends it. Progress (0..1, when the size is known) goes to the
// optional `funProgress`, never to the callback, which hears exactly one
// result.
#include <memory>
#include <string>
#include <string_view>

#include "platform/dyn/Host.h"
#include "platform/dyn/Value.h"
#include "platform/io/Files.h"
#include "platform/runtime/Runtime.h"

namespace pf {
class ModuleClasses;
}
namespace pf::net {
class HttpClient;
}

class MyLoader : public pf::Host {
public:
    static constexpr std::string_view TypePIC = "pic";
    static constexpr std::string_view TypeByte = "byte";
    static constexpr std::string_view TypePICByte = "bytePic";
    static constexpr std::string_view TypeString = "str";

    // Starts the load (the constructor of the source model). A null or empty
    // kind is taken from the URL. The callback gets the result, and also
    // `extra` when that is set (not null, false, 0 or empty).
    static std::shared_ptr<MyLoader> make(const pf::Value& kind, const pf::Value& source, const pf::Value& callback,
                                          const pf::Value& extra = pf::Value::null());
    // Loads the entries of `list` one after another (a URL, [URL, kind], or
    // null, which gives null) and calls back with the array of results in
    // list order; the list is emptied on the way. A null list gives [] at once.
    static void onLoadF(const pf::Value& callback, const pf::Value& list);
    // The kind a URL implies: ".jpg" or ".png" anywhere is "pic", else ".txt"
    // is "str", else "byte".
    static std::string kindOfUrl(std::string_view url);

    ~MyLoader() override;
    MyLoader(const MyLoader&) = delete;
    MyLoader& operator=(const MyLoader&) = delete;

    // Drops the callback and stops the load; no call follows.
    void destroyF();

    const std::string& kind() const { return kind_; }
    const std::string& url() const { return url_; }
    bool isLoading() const { return self_ != nullptr; }

    // Hears the fraction received (a Number 0..1) before the result; optional.
    pf::Value funProgress;

    std::string_view className() const override { return "MyLoader"; }
    bool hasProperty(std::string_view name) const override;
    pf::Value getProperty(std::string_view name) const override;
    bool setProperty(std::string_view name, const pf::Value& value) override;
    pf::Value callMethod(std::string_view name, std::span<const pf::Value> args) override;

    static void registerClass(pf::ModuleClasses& module);

private:
    MyLoader() = default;

    void start(const pf::Value& source);
    void startHttp();
    void startFile();
    void startDecode(const pf::Value& bytes);
    // The result for the loaded bytes of this kind.
    pf::Value resultOf(std::vector<std::uint8_t> bytes) const;
    void finish(const pf::Value& result);
    void progress(double fraction);

    std::string kind_;
    std::string url_;
    pf::Value callback_;
    pf::Value extra_;
    pf::Runtime* runtime_ = nullptr;
    std::unique_ptr<pf::net::HttpClient> http_;
    pf::io::RequestId fileRequest_{};
    pf::TimerId decodeTimer_{};
    // Set from the start of a load to its end.
    std::shared_ptr<MyLoader> self_;
};
