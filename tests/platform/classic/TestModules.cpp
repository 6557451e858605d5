// Paths and keys of the test modules, set by the build.
#include "TestModules.h"

#include <cstdlib>

#include "support/BuiltFile.h"
#include "support/TestSigningKey.h"

namespace pf::test {

// Reads each built module from disk on first use and keeps its bytes in a function-local static,
// so later calls return the same vector. Signing and the image builders work on copies of such
// bytes, which lets a test alter them without disturbing the next one.
const std::vector<std::uint8_t>& TestModules::movie() {
    static const auto bytes = BuiltFile::read(PF_TEST_MOVIE);
    return bytes;
}

const std::vector<std::uint8_t>& TestModules::failingMovie() {
    static const auto bytes = BuiltFile::read(PF_TEST_MOVIE_FAILING);
    return bytes;
}

const std::vector<std::uint8_t>& TestModules::plainObject() {
    static const auto bytes = BuiltFile::read(PF_TEST_PLAIN_OBJECT);
    return bytes;
}

const tools::ModuleSigner& TestModules::signer() { return TestSigningKey::signer(); }

classic::ModuleSignature TestModules::publicKey() { return classic::ModuleSignature(signer().publicKey()); }

std::vector<std::uint8_t> TestModules::sign(std::span<const std::uint8_t> bytes) {
    const auto signature = signer().sign(bytes);
    return {signature.begin(), signature.end()};
}

classic::ModuleImage TestModules::packaged(std::vector<std::uint8_t> bytes, std::string name) {
    return classic::ModuleImage{std::move(name), classic::ModuleOrigin::Packaged, std::move(bytes), {}};
}

classic::ModuleImage TestModules::stored(std::vector<std::uint8_t> bytes, std::string name) {
    // The signature has to be taken before the image is built, because the braces below move bytes
    // away.
    auto signature = sign(bytes);
    return classic::ModuleImage{std::move(name), classic::ModuleOrigin::Stored, std::move(bytes), std::move(signature)};
}

int TestModules::movieMappings() {
    // The module's own static initialiser sets this variable, so an unset one means zero mappings.
    const char* count = std::getenv("PF_TEST_MOVIE_MAPPINGS");
    return count ? std::atoi(count) : 0;
}

}  // namespace pf::test
