// Tool_Function's simulated key presses: the send-keys text is checked and
// turned into presses before anything reaches the system.
//
// An OS script host runs the text inside `s.sendKeys "..."`, and the script
// writer turns every ";" into a line break, so a quote, a semicolon or a
// line break in the text would start statements of its own. Only the key
// names and plain characters pass; the notation's modifier and grouping
// characters are refused as well, since no caller needs them.
#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/AppStage.h"
#include "core/Config.h"
#include "core/tools/Tool_Function.h"
#include "platform/classic/Keyboard.h"
#include "platform/media/DesktopKeySimulator.h"

namespace {

using Key = pf::media::KeySimulator::Key;
using pf::classic::Keyboard;

struct KeyName {
    std::string_view text;
    std::uint32_t keyCode;
};

const std::array<KeyName, 9> kKeyNames = {{
    {Tool_Function::STR_Enter, Keyboard::ENTER},
    {Tool_Function::STR_BS, Keyboard::BACKSPACE},
    {Tool_Function::STR_DELETE, Keyboard::DELETE},
    {Tool_Function::STR_UP, Keyboard::UP},
    {Tool_Function::STR_DOWN, Keyboard::DOWN},
    {Tool_Function::STR_LEFT, Keyboard::LEFT},
    {Tool_Function::STR_RIGHT, Keyboard::RIGHT},
    {Tool_Function::STR_ESC, Keyboard::ESCAPE},
    {Tool_Function::STR_TAB, Keyboard::TAB},
}};

// Characters with a meaning of their own in the script or the notation.
constexpr std::string_view kRefusedCharacters = "\";+^%~(){}[]";

bool plainCharacter(char c) { return c >= 0x20 && c <= 0x7E && kRefusedCharacters.find(c) == std::string_view::npos; }

// Letters, digits and the blank have the key codes of their keys; other
// characters only type themselves.
std::uint32_t keyCodeOf(char c) {
    if (c >= 'a' && c <= 'z') return static_cast<std::uint32_t>(c - 'a' + 'A');
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ') return static_cast<std::uint32_t>(c);
    return 0;
}

pf::media::KeySimulator& simulator() {
    if (Tool_Function::keySimulator) return *Tool_Function::keySimulator;
    auto made = pf::media::KeySimulator::create(Tool_Function::deviceRuntime());
    if (auto* desktop = dynamic_cast<pf::media::DesktopKeySimulator*>(made.get())) {
        desktop->setSink([](const Key& key, bool down) {
            if (Config::mStage) Config::mStage->dispatchKey(down, static_cast<int>(key.keyCode));
        });
    }
    Tool_Function::keySimulator = std::move(made);
    return *Tool_Function::keySimulator;
}

}  // namespace

std::optional<pf::media::KeySimulator::Request> Tool_Function::simulatedKeys(std::string_view key) {
    pf::media::KeySimulator::Request request;
    for (std::size_t i = 0; i < key.size();) {
        if (key[i] == '{') {
            const auto name = std::find_if(kKeyNames.begin(), kKeyNames.end(),
                                           [&](const KeyName& n) { return key.substr(i).starts_with(n.text); });
            if (name == kKeyNames.end()) return std::nullopt;
            request.keys.push_back({name->keyCode, 0});
            i += name->text.size();
            continue;
        }
        if (!plainCharacter(key[i])) return std::nullopt;
        request.keys.push_back({keyCodeOf(key[i]), static_cast<std::uint32_t>(static_cast<unsigned char>(key[i]))});
        ++i;
    }
    // No quote can be in the text, so it stands between the quotes as it is.
    request.script = "set s=createobject(\"wscript.shell\");s.sendKeys \"" + std::string(key) + "\"";
    return request;
}

void Tool_Function::on手动触发键盘事件(const std::string& key) {
    if (Config::MainDevice != "WIN") {
        Config::Log("非windows平台无法模拟键盘事件");
        return;
    }
    const auto request = simulatedKeys(key);
    if (!request) {
        Config::Log("模拟键盘事件的按键无效，只能是按键名和普通字符");
        return;
    }
    if (!simulator().send(*request)) Config::Log("模拟键盘事件失败");
}
