#pragma once
// UiTrace: the debug lines of the UI controls (a name no control knows, a
// list drawn without its parts). A debug line goes to the development
// console only, never to the log hook or the on-screen log.
#include <string>

class UiTrace {
public:
    UiTrace() = delete;

    static void line(const std::string& text);
};
