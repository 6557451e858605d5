#pragma once
// Net_HttpRequest: one HTTP request whose answer text, or null, goes to a
// callback, exactly once. Every plain HTTP exchange of the app goes through
// it: the first-connect ping, host probes, resource-version requests, error
// reports, the SMS request, the message board and commands sent over HTTP.
// Downloads of files use their own loader.
//
// The constructor starts the request; the request lives on by itself until
// its answer has been delivered, so a caller may drop the object at once
// (`Net_HttpRequest(url, data, callback);` as a statement is the usual use).
//
//   address  "http://" is put in front of one that does not begin with "http"
//   GET      no data: the address as it is; a plain object: key=value pairs
//            joined by "&" (numbers and texts plain, other values as JSON
//            text); a text: the query text itself; anything else fails.
//            The query text is percent-encoded as one piece (so "=" and "&"
//            too) unless `_useURIEncode` is false, and joins the address
//            after its "?" (one is added when the address has none)
//   POST     no data fails; a text is the body (percent-encoded likewise); a
//            byte array is the body unchanged; anything else its JSON text
//
// Every failure (bad data for the method, a transport failure, an error
// status) ends in the callback getting null; the status is only logged.
// The log line of a request masks secrets (passwords, codes, phone numbers,
// signatures) in its data.
#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/dyn/Host.h"
#include "platform/dyn/Value.h"

namespace pf {
class ModuleClasses;
}

class Net_HttpRequest : public pf::Host {
public:
    // `callback` is a function or an object answering runWith; null makes
    // a request whose answer is ignored.
    Net_HttpRequest(std::string address, const pf::Value& data, const pf::Value& callback, bool post = false,
                    bool _useURIEncode = true);
    ~Net_HttpRequest() override;

    // The last HTTP status seen; -1 until one arrives.
    int status() const;
    // False once the callback has run (or the request never started).
    bool isRunning() const;

    // Requests started and not yet answered, in the whole process.
    static std::size_t runningCount();
    // Drops every running request without calling back (teardown).
    static void cancelAll();

    // The query text of a GET for a key/value object.
    static std::string queryText(const pf::Value& data);

    std::string_view className() const override { return "Net_HttpRequest"; }
    static void registerClass(pf::ModuleClasses& module);

    struct State;

private:
    std::shared_ptr<State> state_;
};
