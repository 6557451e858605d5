#pragma once
// ModuleSigner: the signing side of module integrity. The update server and
// the tests sign movie modules with an Ed25519 private key; the app only ever
// verifies (pf::classic::ModuleSignature) with the public key of its build.
// Nothing here is linked into the app.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/classic/ModuleSignature.h"

namespace pf::tools {

class ModuleSigner {
public:
    static constexpr std::size_t kPublicKeyBytes = classic::ModuleSignature::kPublicKeyBytes;
    static constexpr std::size_t kSignatureBytes = classic::ModuleSignature::kSignatureBytes;
    using PublicKey = classic::ModuleSignature::PublicKey;
    using Signature = std::array<std::uint8_t, kSignatureBytes>;

    // A fresh key pair from the system's random source.
    static std::optional<ModuleSigner> generate();
    // A private key in PKCS #8 PEM form, as privatePem() writes it.
    static std::optional<ModuleSigner> fromPem(std::string_view pem);

    ModuleSigner(ModuleSigner&&) noexcept;
    ModuleSigner& operator=(ModuleSigner&&) noexcept;
    ~ModuleSigner();

    std::string privatePem() const;
    PublicKey publicKey() const;
    // 64 lower-case hexadecimal digits: the form the build setting takes.
    std::string publicKeyHex() const;
    Signature sign(std::span<const std::uint8_t> message) const;

    // Checked exactly as the app checks a stored module.
    static bool verify(const PublicKey& key, std::span<const std::uint8_t> message,
                       std::span<const std::uint8_t> signature);
    static std::optional<PublicKey> publicKeyFromHex(std::string_view hex);

private:
    struct KeyDeleter {
        void operator()(void* key) const;
    };
    explicit ModuleSigner(void* key) : key_(key) {}

    std::unique_ptr<void, KeyDeleter> key_;  // an EVP_PKEY of type Ed25519
};

}  // namespace pf::tools
