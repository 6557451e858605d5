#include "script/MyVBScript.h"

#include <vector>

#include "platform/dyn/ScriptError.h"
#include "platform/dyn/TextEncoding.h"
#include "platform/io/Files.h"
#include "script/Log.h"

void MyVBScript::exec(const std::string& code) {
    pf::io::Files& files = pf::io::Files::instance();
    if (files.exists(pf::io::Root::Storage, kFile)) files.removeFile(pf::io::Root::Storage, kFile);
    std::string lines;
    for (char c : code) lines += c == ';' ? std::string("\r\n") : std::string(1, c);
    const std::vector<std::uint8_t> bytes = pf::TextEncoding::encode(lines, "cn-gb");
    if (!files.write(pf::io::Root::Storage, kFile, bytes)) throw pf::ScriptError(std::string("无法写入文件：") + kFile);
    // Only the Windows script host opens it.
    parser::Log::debug(std::string("非windows平台无法打开") + kFile);
}
