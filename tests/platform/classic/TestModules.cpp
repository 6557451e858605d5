// Paths and keys of the test modules, set by the build.
#include "TestModules.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace pf::test {

namespace {

std::vector<std::uint8_t> readAll(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error(std::string("cannot read ") + path);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

const std::vector<std::uint8_t>& TestModules::movie() {
    static const auto bytes = readAll(PF_TEST_MOVIE);
    return bytes;
}

const std::vector<std::uint8_t>& TestModules::failingMovie() {
    static const auto bytes = readAll(PF_TEST_MOVIE_FAILING);
    return bytes;
}

const std::vector<std::uint8_t>& TestModules::plainObject() {
    static const auto bytes = readAll(PF_TEST_PLAIN_OBJECT);
    return bytes;
}

const tools::ModuleSigner& TestModules::signer() {
    static const tools::ModuleSigner signer = [] {
        const auto pem = readAll(PF_TEST_MODULE_KEY);
        auto s = tools::ModuleSigner::fromPem(std::string(pem.begin(), pem.end()));
        if (!s) throw std::runtime_error("the test key does not read");
        return std::move(*s);
    }();
    return signer;
}

classic::ModuleSignature TestModules::publicKey() { return classic::ModuleSignature(signer().publicKey()); }

std::vector<std::uint8_t> TestModules::sign(std::span<const std::uint8_t> bytes) {
    const auto signature = signer().sign(bytes);
    return {signature.begin(), signature.end()};
}

classic::ModuleImage TestModules::packaged(std::vector<std::uint8_t> bytes, std::string name) {
    return classic::ModuleImage{std::move(name), classic::ModuleOrigin::Packaged, std::move(bytes), {}};
}

classic::ModuleImage TestModules::stored(std::vector<std::uint8_t> bytes, std::string name) {
    auto signature = sign(bytes);
    return classic::ModuleImage{std::move(name), classic::ModuleOrigin::Stored, std::move(bytes), std::move(signature)};
}

int TestModules::movieMappings() {
    const char* count = std::getenv("PF_TEST_MOVIE_MAPPINGS");
    return count ? std::atoi(count) : 0;
}

}  // namespace pf::test
