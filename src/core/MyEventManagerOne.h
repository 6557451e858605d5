#pragma once
// MyEventManagerOne: one owner's group of listeners on the event bus. A
// screen, a control or a script component keeps one, adds its listeners
// there, and removes all of them with one destroyF. The group puts one
// receiver per event name on the bus and hands each event to its own
// listeners in the order they were added; the same function may stand
// several times. Listeners are callback values (functions or objects
// answering runWith), called with what is present of (bound value, event
// value); with neither, a function declaring exactly one parameter receives
// null and anything else no argument.
//
// Additions and removals made while the group delivers an event are carried
// out after that delivery, so an entry added then does not hear it and one
// removed then still does if it had not been reached.
//
// Replies: the reply to an event named N is the event N + ":::::Back"
// (replayDispath). Every operation does nothing while the frame loop does not
// exist, so owners torn down after it do not fail.
#include <memory>
#include <string>

#include "platform/dyn/Value.h"

class MyEventManagerOne {
public:
    // What a reply's event name ends with.
    static constexpr const char* kReplySuffix = ":::::Back";

    // Throws pf::ScriptError("无法新建") when the frame loop does not exist.
    MyEventManagerOne();
    // Takes the group's receivers off the bus when destroyF was not called.
    ~MyEventManagerOne();
    MyEventManagerOne(const MyEventManagerOne&) = delete;
    MyEventManagerOne& operator=(const MyEventManagerOne&) = delete;

    void addListenerF(const std::string& type, const pf::Value& fun, const pf::Value& val = pf::Value::null(),
                      bool onece = false);
    // Removes every entry of that function for the name.
    void removeListenerF(const std::string& type, const pf::Value& fun);
    // Sends the event on the bus.
    void dispatchF(const std::string& type, const pf::Value& val = pf::Value::null());
    // Sends type + ":::::Back" on the bus.
    void replayDispath(const std::string& type, const pf::Value& val = pf::Value::null());
    // The bus has a listener of that name, whoever registered it.
    bool haveListener(const std::string& type) const;
    // Removes the group's receivers and destroys its lists with the destroy
    // helper (bound values and callback objects that are display objects,
    // containers or have destroyF go with them). The group is not used
    // afterwards.
    void destroyF();

    struct State;

private:
    std::shared_ptr<State> state_;
};
