#include "script/MyVBScript.h"

#include "script/Log.h"

void MyVBScript::exec(const std::string& code) {
    std::string lines;
    for (char c : code) lines += c == ';' ? std::string("\r\n") : std::string(1, c);
    parser::Log::debug("非windows平台无法模拟键盘事件:" + lines);
}
