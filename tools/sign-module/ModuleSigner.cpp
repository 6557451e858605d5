// Ed25519 key pairs and signatures through OpenSSL's libcrypto.
#include "ModuleSigner.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <stdexcept>

namespace pf::tools {

namespace {

// Wraps OpenSSL's EVP interface so that one Ed25519 private key can be made, loaded, written out
// and used for signing. generate() and fromPem() report failure as an empty optional, while the
// methods of a finished signer throw std::runtime_error. The key is held as a void pointer, and
// this cast turns it back for each OpenSSL call. Checking and hex conversion go through
// classic::ModuleSignature and need no private key.
EVP_PKEY* asKey(void* key) { return static_cast<EVP_PKEY*>(key); }

}  // namespace

void ModuleSigner::KeyDeleter::operator()(void* key) const { EVP_PKEY_free(asKey(key)); }

// Moving hands over the key and leaves the source with a null one, so a moved-from signer must not
// sign or export. The unique_ptr member rules out copying, which keeps a single owner per key.
ModuleSigner::ModuleSigner(ModuleSigner&&) noexcept = default;
ModuleSigner& ModuleSigner::operator=(ModuleSigner&&) noexcept = default;
ModuleSigner::~ModuleSigner() = default;

std::optional<ModuleSigner> ModuleSigner::generate() {
    EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
    if (key == nullptr) return std::nullopt;
    return ModuleSigner(key);
}

std::optional<ModuleSigner> ModuleSigner::fromPem(std::string_view pem) {
    BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    if (bio == nullptr) return std::nullopt;
    EVP_PKEY* key = PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    if (key == nullptr) return std::nullopt;
    // The PEM reader accepts other key types too, such as RSA. No ModuleSigner owns the key yet,
    // so it is freed by hand here.
    if (EVP_PKEY_get_id(key) != EVP_PKEY_ED25519) {
        EVP_PKEY_free(key);
        return std::nullopt;
    }
    return ModuleSigner(key);
}

std::string ModuleSigner::privatePem() const {
    BIO* bio = BIO_new(BIO_s_mem());
    if (bio == nullptr) throw std::runtime_error("out of memory");
    std::string out;
    if (PEM_write_bio_PrivateKey(bio, asKey(key_.get()), nullptr, nullptr, 0, nullptr, nullptr) == 1) {
        char* data = nullptr;
        // data points into the BIO's own buffer, so the text is copied before BIO_free.
        const long length = BIO_get_mem_data(bio, &data);
        out.assign(data, static_cast<std::size_t>(length));
    }
    BIO_free(bio);
    if (out.empty()) throw std::runtime_error("cannot write the private key");
    return out;
}

ModuleSigner::PublicKey ModuleSigner::publicKey() const {
    PublicKey key{};
    std::size_t length = key.size();
    if (EVP_PKEY_get_raw_public_key(asKey(key_.get()), key.data(), &length) != 1 || length != key.size())
        throw std::runtime_error("cannot read the public key");
    return key;
}

std::string ModuleSigner::publicKeyHex() const { return classic::ModuleSignature(publicKey()).hex(); }

ModuleSigner::Signature ModuleSigner::sign(std::span<const std::uint8_t> message) const {
    Signature signature{};
    std::size_t length = signature.size();
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    // The digest argument is null because Ed25519 does its own hashing, and the message goes in as
    // one call. length enters as the buffer's capacity and comes back as the bytes written.
    const bool ok = ctx != nullptr && EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, asKey(key_.get())) == 1 &&
                    EVP_DigestSign(ctx, signature.data(), &length, message.data(), message.size()) == 1 &&
                    length == signature.size();
    // Freed before the throw so that both outcomes release it; a null context is accepted.
    EVP_MD_CTX_free(ctx);
    if (!ok) throw std::runtime_error("signing failed");
    return signature;
}

bool ModuleSigner::verify(const PublicKey& key, std::span<const std::uint8_t> message,
                          std::span<const std::uint8_t> signature) {
    return classic::ModuleSignature(key).verify(message, signature);
}

std::optional<ModuleSigner::PublicKey> ModuleSigner::publicKeyFromHex(std::string_view hex) {
    const auto signature = classic::ModuleSignature::fromHex(hex);
    if (!signature) return std::nullopt;
    return signature->key();
}

}  // namespace pf::tools
