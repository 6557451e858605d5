/*
 * Defaults for hosts that override nothing: properties are absent, writes are refused, method
 * calls throw ScriptError, and the text form is built from the subclass's className, such as
 * "[object Date]".
 */
#include "platform/dyn/Host.h"

#include "platform/dyn/ScriptError.h"
#include "platform/dyn/Value.h"

namespace pf {

Host::~Host() = default;

bool Host::hasProperty(std::string_view) const { return false; }
Value Host::getProperty(std::string_view) const { return Value(); }
bool Host::setProperty(std::string_view, const Value&) { return false; }

Value Host::callMethod(std::string_view, std::span<const Value>) { throw ScriptError("不能使用该方法"); }

std::string Host::toString() const { return "[object " + std::string(className()) + "]"; }
Value Host::toJsonValue() const { return Value(); }

}  // namespace pf
