// One HTTP request over the platform client, answered once.
#include "net/Net_HttpRequest.h"

#include <algorithm>
#include <vector>

#include "core/Config.h"
#include "core/LogRedaction.h"
#include "core/tools/ScriptArgs.h"
#include "core/tools/Tool_Function.h"
#include "net/NetRuntime.h"
#include "net/NetTrace.h"
#include "core/tools/UriEncoding.h"
#include "platform/dyn/ByteArray.h"
#include "platform/dyn/ClassRegistry.h"
#include "platform/dyn/Json.h"
#include "platform/dyn/Object.h"
#include "platform/dyn/TextEncoding.h"
#include "platform/net/HttpClient.h"

// Sends one HTTP request and hands its outcome to a callback. The constructor puts a shared State
// into the live list and calls start(), which checks the data, builds a GET or POST and gives it
// to the platform client. Bad data, a completed response and a failure all end in answer(), which
// takes the state off the list and runs the callback. The list owns the state meanwhile, so the
// Net_HttpRequest object may be gone long before the answer. cancelAll() is the other way out: it
// drops the callbacks unrun.
struct Net_HttpRequest::State {
    std::string address;
    pf::Value data;
    pf::Value callback;
    bool post = false;
    bool useURIEncode = true;
    std::unique_ptr<pf::net::HttpClient> loader;
    int status = -1;
    bool running = false;

    void start();
    void answer(const pf::Value& text);
};

namespace {

// Requests in flight keep themselves here until they are answered.
std::vector<std::shared_ptr<Net_HttpRequest::State>>& live() {
    static std::vector<std::shared_ptr<Net_HttpRequest::State>> states;
    return states;
}

std::string jsonText(const pf::Value& v) { return pf::Json::stringify(v).value_or(""); }

// The data as the log line shows it: its JSON text, with the values of
// secret keys masked also where the data is itself a JSON text (whose
// quotes would be escaped in its JSON form, out of the log masking's reach).
std::string loggedData(const pf::Value& data) {
    if (data.isString()) return jsonText(pf::Value(LogRedaction::redactText(*data.asText())));
    return jsonText(data);
}

// Three cases, shown with the query "k=1": "a" becomes "a?k=1", "a?" becomes "a?k=1", and "a?x=1"
// becomes "a?x=1&k=1".
std::string withQuery(const std::string& address, const std::string& query) {
    const auto mark = address.find('?');
    if (mark == std::string::npos) return address + "?" + query;
    if (mark + 1 == address.size()) return address + query;
    return address + "&" + query;
}

}  // namespace

// Joins the pairs in the object's own iteration order, so {a: 1, c: [1,2]} gives "a=1&c=[1,2]".
// Nothing is escaped here; start() encodes the joined text afterwards if asked to.
std::string Net_HttpRequest::queryText(const pf::Value& data) {
    std::string query;
    auto object = data.asObject();
    if (!object) return query;
    for (const auto& [key, value] : *object) {
        if (!query.empty()) query += "&";
        query += key + "=";
        query += value.isNumber() || value.isString() ? value.toString() : jsonText(value);
    }
    return query;
}

void Net_HttpRequest::State::start() {
    if (address.rfind("http", 0) != 0) address = "http://" + address;
    // Logged before the data is checked, so a request refused below still leaves its line.
    Config::Log("IP=" + address, "DATA=" + loggedData(data));

    pf::net::HttpRequest request;
    if (!post) {
        std::string query;
        if (data.isNullish()) {
            request = pf::net::HttpRequest::get(address);
        } else if (data.isObject() || data.isString()) {
            query = data.isString() ? std::string(*data.asText()) : queryText(data);
            // Encodes the joined text, not the single values: "a=1" goes out as "a%3D1". withQuery
            // adds its own "?" or "&" afterwards, so that one stays plain.
            if (useURIEncode) query = UriEncoding::component(query);
            request = pf::net::HttpRequest::get(withQuery(address, query));
        } else {
            NetTrace::line("GET方式的data格式错误，必须是Object或者String格式");
            // Answers from inside the constructor: the callback runs before the caller has the
            // object, with status still -1 and no client made.
            return answer(pf::Value::null());
        }
    } else {
        if (data.isNullish()) {
            NetTrace::line("没有要上传的数据");
            return answer(pf::Value::null());
        }
        request = pf::net::HttpRequest::post(address);
        if (data.isString()) {
            const std::string text = useURIEncode ? UriEncoding::component(*data.asText()) : std::string(*data.asText());
            request.body.assign(text.begin(), text.end());
        } else if (auto bytes = data.asByteArray()) {
            // Must come before the JSON fallback, which would send a text form instead of the raw
            // bytes.
            request.body = bytes->bytes();
        } else {
            const std::string text = jsonText(data);
            request.body.assign(text.begin(), text.end());
        }
    }
    // Errors are failures; their bodies are not used.
    request.errorStatusFails = true;

    loader = std::make_unique<pf::net::HttpClient>(NetRuntime::get());
    pf::net::HttpClient::Events events;
    // A bare pointer is enough, since the live list holds the state until answer(). A shared
    // pointer in these handlers would let the state own itself through its loader.
    State* self = this;
    events.complete = [self](const pf::net::HttpResponse& response) {
        // Set before answer(), so the callback can already read the new status.
        self->status = response.status;
        self->answer(pf::Value(pf::TextEncoding::utf8FromBytes(response.body)));
    };
    events.failed = [self](const std::string& error, int httpStatus) {
        // A failure that brings no positive status leaves the old value, -1 at first.
        if (httpStatus > 0) self->status = httpStatus;
        NetTrace::line("neterror[" + std::to_string(self->status) + "]：" + error);
        self->answer(pf::Value::null());
    };
    loader->setEvents(std::move(events));
    // Set before send(): if the client answered during that call, setting it afterwards would mark
    // a finished request as running.
    running = true;
    loader->send(std::move(request));
}

void Net_HttpRequest::State::answer(const pf::Value& text) {
    // Leave the live list first and hold on to ourselves locally: the
    // callback may start requests of its own, or throw.
    std::shared_ptr<State> keep;
    auto& states = live();
    if (auto it = std::find_if(states.begin(), states.end(), [this](const auto& s) { return s.get() == this; });
        it != states.end()) {
        keep = *it;
        states.erase(it);
    }
    running = false;
    // Takes the callback out of the state before running it, so a further answer() on this state
    // would find null.
    const pf::Value f = std::exchange(callback, pf::Value::null());
    Tool_Function::onRunFunction(f, text);
}

Net_HttpRequest::Net_HttpRequest(std::string address, const pf::Value& data, const pf::Value& callback, bool post,
                                 bool _useURIEncode)
    : state_(std::make_shared<State>()) {
    state_->address = std::move(address);
    state_->data = data;
    state_->callback = callback;
    state_->post = post;
    state_->useURIEncode = _useURIEncode;
    // Listed before start(), because start() may answer at once and answer() looks for the state
    // in this list. Listed later, such a request would stay there and count as running.
    live().push_back(state_);
    state_->start();
}

Net_HttpRequest::~Net_HttpRequest() = default;

int Net_HttpRequest::status() const { return state_->status; }

bool Net_HttpRequest::isRunning() const { return state_->running; }

std::size_t Net_HttpRequest::runningCount() { return live().size(); }

void Net_HttpRequest::cancelAll() {
    // Works on a list of its own, so the shared one is already empty while the clients are being
    // cancelled.
    auto states = std::move(live());
    live().clear();
    for (auto& s : states) {
        s->running = false;
        // Cleared before cancel(), so an event raised by cancelling has no callback to reach.
        s->callback = pf::Value::null();
        if (s->loader) s->loader->cancel();
    }
}

void Net_HttpRequest::registerClass(pf::ModuleClasses& module) {
    module.add("com.MyClass.NetTools.Net_HttpRequest").factory([](std::span<const pf::Value> args) {
        const ScriptArgs a(args);
        return pf::Value(std::make_shared<Net_HttpRequest>(a.text(0), a.value(1), a.value(2), a.flag(3),
                                                           a.flag(4, true)));
    });
}
