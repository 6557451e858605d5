#pragma once
// ModuleSignature: the integrity check of movie modules read from app
// storage. A stored module loads only when its detached Ed25519 signature
// verifies over the module's bytes with the public key this build trusts.
//
// The key is a setting of the build (the CMake cache variable
// PF_MODULE_PUBLIC_KEY, 64 hexadecimal digits). A build without it has no
// key at all: it verifies nothing, so it loads no stored module and starts
// no update. Only builds configured with PF_TRUST_TEST_KEY (the development
// and test presets) trust the public half of the test key pair under tests/
// instead, whose private half is public. No private key is ever part of the
// app.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace pf::classic {

class ModuleSignature {
public:
    static constexpr std::size_t kPublicKeyBytes = 32;
    static constexpr std::size_t kSignatureBytes = 64;
    using PublicKey = std::array<std::uint8_t, kPublicKeyBytes>;

    explicit ModuleSignature(const PublicKey& key) : key_(key) {}

    // The key this build was configured with; without one, a key that
    // verifies nothing.
    static ModuleSignature buildKey();
    // False in a release build configured without a key.
    static bool hasBuildKey();
    // True when the build still trusts the committed test key.
    static bool buildKeyIsTestKey();
    // The log line of a build that trusts the test key, else empty.
    static std::string_view testKeyNotice();
    // 64 hexadecimal digits, or nothing.
    static std::optional<ModuleSignature> fromHex(std::string_view hex);

    // Fails closed: any signature that is not exactly 64 bytes, and any
    // error inside the crypto library, counts as not verified.
    bool verify(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t> signature) const;

    const PublicKey& key() const { return key_; }
    std::string hex() const;

private:
    struct NoKey {};
    explicit ModuleSignature(NoKey) : key_{}, none_(true) {}

    PublicKey key_;
    bool none_ = false;
};

}  // namespace pf::classic
