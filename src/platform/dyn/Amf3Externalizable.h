#pragma once
// The hook through which a class that writes its own AMF 3 form (an
// "externalizable" class) is read and written. Without a handler for its
// class name such an object cannot be decoded, since only the class knows
// where its data ends; decoding then fails cleanly.
#include <functional>
#include <string>
#include <string_view>

namespace pf {

class Amf3Reader;
class Amf3Writer;
class Object;

struct Amf3Externalizable {
    // Reads the class's data into `target`, which already carries the class
    // traits and can be referred to by the values read. False on bad data.
    std::function<bool(Amf3Reader& reader, Object& target)> read;
    // Writes the class's data for `source`.
    std::function<void(Amf3Writer& writer, const Object& source)> write;
};

namespace amf3 {

// A module that registers a handler unregisters it before it is unloaded.
void registerExternalizable(const std::string& className, Amf3Externalizable handler);
void unregisterExternalizable(std::string_view className);
// Null when no handler is registered for the class.
const Amf3Externalizable* findExternalizable(std::string_view className);

}  // namespace amf3

}  // namespace pf
