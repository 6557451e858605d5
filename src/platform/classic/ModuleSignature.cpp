// Ed25519 verification of stored modules through OpenSSL's libcrypto.
#include "platform/classic/ModuleSignature.h"

#include <openssl/evp.h>

#include <stdexcept>

#ifndef PF_MODULE_PUBLIC_KEY
#error "PF_MODULE_PUBLIC_KEY must be defined by the build (see src/platform/classic/CMakeLists.txt)"
#endif
#ifndef PF_MODULE_TEST_PUBLIC_KEY
#error "PF_MODULE_TEST_PUBLIC_KEY must be defined by the build"
#endif

namespace pf::classic {

namespace {

// Turns a key from hexadecimal text into raw bytes and checks detached Ed25519 signatures against
// it with libcrypto. The configured text goes through fromHex, which uses the digit helper and its
// -1 for a bad character to refuse malformed input as a whole. The resulting object keeps only the
// key bytes and a no-key mark, so verify can be called repeatedly and leaves no state behind.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

ModuleSignature ModuleSignature::buildKey() {
    // This test must come before the parse: a build without a key gets an object that refuses
    // everything, not the exception below.
    if (!hasBuildKey()) return ModuleSignature(NoKey{});
    // The build checks the setting's form, so this cannot fail in a build
    // that configured.
    auto key = fromHex(PF_MODULE_PUBLIC_KEY);
    if (!key) throw std::logic_error("PF_MODULE_PUBLIC_KEY is not 64 hexadecimal digits");
    return *key;
}

bool ModuleSignature::hasBuildKey() { return !std::string_view(PF_MODULE_PUBLIC_KEY).empty(); }

bool ModuleSignature::buildKeyIsTestKey() {
    return std::string_view(PF_MODULE_PUBLIC_KEY) == std::string_view(PF_MODULE_TEST_PUBLIC_KEY);
}

std::string_view ModuleSignature::testKeyNotice() {
    return buildKeyIsTestKey() ? "模块签名：本版本信任测试密钥（仅供开发与测试）" : "";
}

std::optional<ModuleSignature> ModuleSignature::fromHex(std::string_view hex) {
    if (hex.size() != kPublicKeyBytes * 2) return std::nullopt;
    PublicKey key{};
    for (std::size_t i = 0; i < key.size(); ++i) {
        // Two digits make one byte, high half first: "1f" gives 1 * 16 + 15 = 31.
        const int high = hexDigit(hex[2 * i]);
        const int low = hexDigit(hex[2 * i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        key[i] = static_cast<std::uint8_t>(high * 16 + low);
    }
    return ModuleSignature(key);
}

bool ModuleSignature::verify(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t> signature) const {
    if (none_ || signature.size() != kSignatureBytes) return false;
    EVP_PKEY* pkey = EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key_.data(), key_.size());
    if (pkey == nullptr) return false;
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    // The digest argument stays null because Ed25519 hashes the message itself, and the whole
    // message goes in with one call. Only a return of 1 means verified; 0 and negative values both
    // count as failure.
    const bool ok = ctx != nullptr && EVP_DigestVerifyInit(ctx, nullptr, nullptr, nullptr, pkey) == 1 &&
                    EVP_DigestVerify(ctx, signature.data(), signature.size(), bytes.data(), bytes.size()) == 1;
    // Both free functions accept null, so a failed context allocation needs no path of its own.
    EVP_MD_CTX_free(ctx);
    EVP_PKEY_free(pkey);
    return ok;
}

std::string ModuleSignature::hex() const {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (std::uint8_t b : key_) {
        out += kDigits[b >> 4];
        out += kDigits[b & 0x0F];
    }
    return out;
}

}  // namespace pf::classic
