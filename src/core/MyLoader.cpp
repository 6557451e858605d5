// One load of a picture, bytes or a text, from HTTP, a file of one of the
// two roots, or bytes in memory.
#include "core/MyLoader.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <utility>
#include <vector>

#include "core/CoreHooks.h"
#include "core/MyLoaderBitmap.h"
#include "core/tools/ScriptArgs.h"
#include "core/tools/Tool_Function.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/ByteArray.h"
#include "platform/dyn/ClassRegistry.h"
#include "platform/net/HttpClient.h"

namespace {

// Fetches one resource and hands it to a callback, with null for a request that failed. make fixes
// the kind, start picks the route (HTTP, application file or a delayed decode), and the routes
// meet again in finish, which calls back and then cleans up through destroyF. While a request is
// pending the loader owns itself through self_, so callers need not keep it. onLoadF runs such
// loaders over a list one after another and answers once with all the results.
constexpr std::string_view kApplicationScheme = "app:/";

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    // Has to come first: std::equal reads as many characters from text as prefix has.
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               // std::tolower is undefined for negative values, which a plain char can hold for
               // bytes above 127.
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
}

bool isHttp(std::string_view url) { return startsWithNoCase(url, "http://") || startsWithNoCase(url, "https://"); }

// Runs a callback of a load; from a frame phase, an error in it goes to the
// uncaught-error handling instead of out of the frame.
void runCallback(const pf::Value& callback, std::span<const pf::Value> args, bool fromFrame) {
    // Here the caller of make or onLoadF is still on the stack, so an error goes straight to it.
    if (!fromFrame) {
        Tool_Function::onRunFunction(callback, args);
        return;
    }
    try {
        Tool_Function::onRunFunction(callback, args);
    } catch (...) {
        CoreHooks::reportUncaught(std::current_exception());
    }
}

// One list load of onLoadF: the results so far and whether the list is
// being walked right now (a loader that answers at once is then taken up by
// the walk instead of starting a nested one).
struct ListLoad {
    pf::Value callback;
    // Works as a queue: the front entry is the one being loaded and leaves when its result
    // arrives.
    std::shared_ptr<pf::Array> list;
    // Filled in the order of the list, so result i belongs to entry i of the list as it was given.
    std::shared_ptr<pf::Array> results = std::make_shared<pf::Array>();
    bool walking = false;
    bool answeredAtOnce = false;
};

void takeFront(ListLoad& load, pf::Value result) {
    load.results->push(std::move(result));
    auto& items = load.list->items();
    if (!items.empty()) items.erase(items.begin());
}

// Loads entries until one has to wait, then returns; that loader's callback resumes the walk.
// Answers given inside make are taken up by the loop, so a long run of them does not deepen the
// stack.
void walk(const std::shared_ptr<ListLoad>& load) {
    load->walking = true;
    while (!load->list->items().empty()) {
        const pf::Value entry = load->list->items().front();
        pf::Value url;
        pf::Value kind;
        if (entry.isString()) {
            url = entry;
        } else if (entry.isArray()) {
            // An array entry is [url, kind]; a plain string leaves the kind to be guessed from the
            // URL.
            url = entry.at(0);
            kind = entry.at(1);
        } else {
            // An entry of another type still gets a null, which keeps the results in step with the
            // list.
            takeFront(*load, pf::Value::null());
            continue;
        }
        // Reset before make, because the callback may already run inside it.
        load->answeredAtOnce = false;
        // The closure owns the list state between steps. The returned loader is dropped here, as a
        // pending one keeps itself alive.
        MyLoader::make(kind, url, pf::Value(pf::Fn::make([load](const pf::Value& result) {
                           takeFront(*load, result);
                           if (load->walking)
                               load->answeredAtOnce = true;
                           else
                               walk(load);
                       })));
        if (!load->answeredAtOnce) {
            // Tells the callback that no loop is running any more, so it has to call walk itself.
            load->walking = false;
            return;
        }
    }
    load->walking = false;
    const pf::Value results(load->results);
    runCallback(load->callback, std::span<const pf::Value>(&results, 1), true);
}

}  // namespace

// Looks for the ending anywhere in the URL and minds its case: "a.png?v=2" is a picture, "A.PNG"
// is bytes, and "a.jpg.txt" is a picture because that test comes first.
std::string MyLoader::kindOfUrl(std::string_view url) {
    if (url.find(".jpg") != std::string_view::npos || url.find(".png") != std::string_view::npos)
        return std::string(TypePIC);
    if (url.find(".txt") != std::string_view::npos) return std::string(TypeString);
    return std::string(TypeByte);
}

std::shared_ptr<MyLoader> MyLoader::make(const pf::Value& kind, const pf::Value& source, const pf::Value& callback,
                                         const pf::Value& extra) {
    std::shared_ptr<MyLoader> loader(new MyLoader());
    loader->callback_ = callback;
    loader->extra_ = extra;
    loader->runtime_ = &pf::Runtime::instance();
    // Any other source leaves the URL empty; without a given kind it then counts as bytes.
    if (source.isString()) loader->url_ = *source.asText();
    loader->kind_ = kind.isNullish() ? std::string() : kind.toString();
    if (loader->kind_.empty()) loader->kind_ = kindOfUrl(loader->url_);
    // Comes after all fields are set, since start can finish the load and run the callback before
    // make returns.
    loader->start(source);
    return loader;
}

void MyLoader::onLoadF(const pf::Value& callback, const pf::Value& list) {
    auto load = std::make_shared<ListLoad>();
    load->callback = callback;
    load->list = list.asArray();
    if (!load->list) {
        // A list that is no array is answered at once with an empty result array, and an error in
        // the callback reaches the caller.
        const pf::Value empty = pf::Value::array();
        Tool_Function::onRunFunction(callback, std::span<const pf::Value>(&empty, 1));
        return;
    }
    walk(load);
}

MyLoader::~MyLoader() {
    // The pending operations hold a bare this, so they are called off before the object goes.
    if (http_) http_->cancel();
    if (fileRequest_ != pf::io::RequestId{}) pf::io::Files::instance().cancel(fileRequest_);
    if (runtime_ && runtime_->hasTimer(decodeTimer_)) runtime_->cancelTimer(decodeTimer_);
}

void MyLoader::start(const pf::Value& source) {
    if (kind_ == TypePICByte) {
        // Finishes without setting self_, which is how finish knows that make is still on the
        // stack.
        if (!source.isByteArray()) return finish(pf::Value::null());
        self_ = std::static_pointer_cast<MyLoader>(shared_from_this());
        return startDecode(source);
    }
    if (kind_ != TypePIC && kind_ != TypeByte && kind_ != TypeString) return;
    // Set before the request starts: from here until destroyF the loader needs no outside owner.
    self_ = std::static_pointer_cast<MyLoader>(shared_from_this());
    if (isHttp(url_)) return startHttp();
    startFile();
}

void MyLoader::startHttp() {
    http_ = std::make_unique<pf::net::HttpClient>(*runtime_);
    pf::net::HttpClient::Events events;
    events.progress = [this](double fraction) { progress(fraction); };
    events.complete = [this](const pf::net::HttpResponse& response) { finish(resultOf(response.body)); };
    events.failed = [this](const std::string&, int) { finish(pf::Value::null()); };
    http_->setEvents(std::move(events));
    http_->send(pf::net::HttpRequest::get(url_));
}

void MyLoader::startFile() {
    std::string_view name = url_;
    // Drops a query or fragment, which is no part of a file name: "app:/img/a.png?v=1" becomes
    // "app:/img/a.png", and the scheme is then removed to give "img/a.png". url_ itself stays as
    // given.
    name = name.substr(0, name.find_first_of("?#"));
    if (name.starts_with(kApplicationScheme)) {
        name.remove_prefix(kApplicationScheme.size());
    } else if (name.find(':') != std::string_view::npos || url_.empty()) {
        // Another scheme (app storage included), or no URL at all: answered
        // like a missing file.
        name = "/";
    }
    auto done = [this](std::optional<std::vector<std::uint8_t>> bytes) {
        // The read is over, so its id is cleared before finish; destroyF would otherwise cancel a
        // request that has already answered.
        fileRequest_ = pf::io::RequestId{};
        finish(bytes ? resultOf(std::move(*bytes)) : pf::Value::null());
    };
    fileRequest_ = pf::io::Files::instance().readAsync(pf::io::Root::Application, name, std::move(done));
}

// The zero timeout puts the decode after the current call, so the caller of make has its loader
// before the callback runs.
void MyLoader::startDecode(const pf::Value& bytes) {
    // Copied now: the caller may change its byte array before the decode runs.
    decodeTimer_ = runtime_->setTimeout(0, [this, copy = bytes.asByteArray()->bytes()] {
        // This timer has fired; clearing the id leaves destroyF nothing to cancel.
        decodeTimer_ = pf::TimerId{};
        finish(MyLoaderBitmap::decode(copy));
    });
}

// Shared by the HTTP and file routes: pictures are decoded, text becomes a string, and the
// remaining kind keeps its bytes as a byte array.
pf::Value MyLoader::resultOf(std::vector<std::uint8_t> bytes) const {
    if (kind_ == TypePIC || kind_ == TypePICByte) return MyLoaderBitmap::decode(bytes);
    auto data = std::make_shared<pf::ByteArray>(std::move(bytes));
    if (kind_ == TypeString) return data->toString();
    return pf::Value(data);
}

void MyLoader::progress(double fraction) {
    if (funProgress.isNullish()) return;
    const pf::Value value(fraction);
    runCallback(funProgress, std::span<const pf::Value>(&value, 1), true);
}

void MyLoader::finish(const pf::Value& result) {
    // Keeps this loader alive to the end, whatever the callback does.
    const auto keep = self_;
    // self_ is set once a load goes asynchronous, so it tells whether an error may go to the
    // caller or has to be reported from the frame.
    const bool fromFrame = keep != nullptr;
    // Copied because the callback may call destroyF on this loader, which clears callback_ while
    // it runs.
    const pf::Value callback = callback_;
    const pf::Value args[] = {result, extra_};
    // An extra value that converts to false is left out, and the callback then gets the result
    // alone.
    const std::size_t count = extra_.toBoolean() ? 2 : 1;
    try {
        runCallback(callback, std::span<const pf::Value>(args, count), fromFrame);
    } catch (...) {
        // Reached for a load that finished inside make: clean up first, then let the error go on
        // to the caller.
        destroyF();
        throw;
    }
    destroyF();
}

// Serves both as the script's way to cancel and as the cleanup after finish. Each handle is reset
// once it is released, so a second call finds nothing to do.
void MyLoader::destroyF() {
    callback_ = pf::Value::null();
    funProgress = pf::Value::null();
    if (http_) {
        http_->cancel();
        http_.reset();
    }
    if (fileRequest_ != pf::io::RequestId{}) {
        pf::io::Files::instance().cancel(fileRequest_);
        fileRequest_ = pf::io::RequestId{};
    }
    if (runtime_ && runtime_->hasTimer(decodeTimer_)) runtime_->cancelTimer(decodeTimer_);
    decodeTimer_ = pf::TimerId{};
    // Last: this may be the final reference.
    auto last = std::move(self_);
}

bool MyLoader::hasProperty(std::string_view name) const {
    return name == "kind" || name == "url" || name == "funProgress";
}

pf::Value MyLoader::getProperty(std::string_view name) const {
    // The kind in use, which is the guessed one when none was given.
    if (name == "kind") return kind_;
    if (name == "url") return url_;
    if (name == "funProgress") return funProgress;
    return pf::Value();
}

bool MyLoader::setProperty(std::string_view name, const pf::Value& value) {
    // The kind and URL can be read but not set, as the load has already started with them.
    if (name != "funProgress") return false;
    funProgress = value;
    return true;
}

pf::Value MyLoader::callMethod(std::string_view name, std::span<const pf::Value> args) {
    if (name == "destroyF") {
        destroyF();
        return pf::Value();
    }
    return pf::Host::callMethod(name, args);
}

void MyLoader::registerClass(pf::ModuleClasses& module) {
    auto& r = module.add("com.MyClass.MyLoader");
    r.factory([](std::span<const pf::Value> args) {
        const ScriptArgs a(args);
        return pf::Value(make(a.value(0), a.value(1), a.value(2), a.value(3)));
    });
    const std::pair<const char*, std::string_view> kinds[] = {
        {"TypePIC", TypePIC}, {"TypeByte", TypeByte}, {"TypePICByte", TypePICByte}, {"TypeString", TypeString}};
    for (const auto& entry : kinds) {
        // Captured by value, because the getter runs long after this loop and its array are gone.
        const std::string_view kind = entry.second;
        r.staticMember(entry.first, pf::StaticMember{[kind] { return pf::Value(kind); }, nullptr, pf::Fn()});
    }
    ScriptArgs::action(r, "onLoadF", [](const ScriptArgs& a) { onLoadF(a.value(0), a.value(1)); });
}
