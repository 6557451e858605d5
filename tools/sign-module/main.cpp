// sign-module: makes Ed25519 key pairs and signs or checks movie modules.
// The update server signs every module it serves with its private key; the
// app verifies with the public key its build was configured with
// (PF_MODULE_PUBLIC_KEY). Signatures are the raw 64 bytes, detached.
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "ModuleSigner.h"
#include "platform/io/WholeFile.h"

namespace {

using pf::tools::ModuleSigner;

// Command-line front end that turns each subcommand into file reads, one ModuleSigner operation
// and an exit status. Status 0 means success, 1 means that verify ran and the signature did not
// match, and 2 covers usage, file, key and OpenSSL errors. Results go to standard output and
// errors to standard error, so a script can capture a printed public key alone.
constexpr const char* kUsage =
    "usage:\n"
    "  sign-module keygen PRIVATE.pem           new private key (mode 0600); prints the public key\n"
    "  sign-module public PRIVATE.pem           prints the public key (64 hex digits)\n"
    "  sign-module sign PRIVATE.pem FILE [SIG]  writes FILE's signature to SIG (default FILE.sig)\n"
    "  sign-module verify PUBLIC-HEX FILE [SIG] exit status 0 when SIG (default FILE.sig) holds\n";

// Keys and signatures are read under the same kModule limit as the modules themselves.
std::optional<std::vector<std::uint8_t>> readFile(const std::string& path) {
    return pf::io::WholeFile::read(path, pf::io::ReadLimit::kModule).bytes;
}

bool writeFile(const std::string& path, const void* data, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    // Flushing first brings buffered write errors into the stream state, which the destructor
    // could not report. A failed open also leaves the stream in a failed state, so this one test
    // covers opening, writing and flushing.
    return static_cast<bool>(out.flush());
}

std::optional<ModuleSigner> loadKey(const std::string& path) {
    auto pem = readFile(path);
    if (!pem) {
        std::cerr << "sign-module: cannot read " << path << "\n";
        return std::nullopt;
    }
    auto signer = ModuleSigner::fromPem(std::string(pem->begin(), pem->end()));
    if (!signer) std::cerr << "sign-module: " << path << " holds no Ed25519 private key\n";
    return signer;
}

int keygen(const std::string& path) {
    auto signer = ModuleSigner::generate();
    if (!signer) {
        std::cerr << "sign-module: key generation failed\n";
        return 2;
    }
    // The PEM text is built before the umask changes, so an exception from privatePem() leaves the
    // process mask as it was.
    const std::string pem = signer->privatePem();
    // The private key must never be readable by anyone else.
    const mode_t old = umask(077);
    // The mask acts when the stream creates the file: 0666 with the 077 bits removed gives 0600.
    const bool ok = writeFile(path, pem.data(), pem.size());
    umask(old);
    if (!ok) {
        std::cerr << "sign-module: cannot write " << path << "\n";
        return 2;
    }
    // Printed only once the private key is on disk, so nobody configures a build with a public key
    // whose private half was lost.
    std::cout << signer->publicKeyHex() << "\n";
    return 0;
}

int sign(const std::string& keyPath, const std::string& file, const std::string& sigPath) {
    auto signer = loadKey(keyPath);
    if (!signer) return 2;
    auto bytes = readFile(file);
    if (!bytes) {
        std::cerr << "sign-module: cannot read " << file << "\n";
        return 2;
    }
    const auto signature = signer->sign(*bytes);
    if (!writeFile(sigPath, signature.data(), signature.size())) {
        std::cerr << "sign-module: cannot write " << sigPath << "\n";
        return 2;
    }
    return 0;
}

int verify(const std::string& keyHex, const std::string& file, const std::string& sigPath) {
    auto key = ModuleSigner::publicKeyFromHex(keyHex);
    if (!key) {
        std::cerr << "sign-module: the public key must be 64 hexadecimal digits\n";
        return 2;
    }
    auto bytes = readFile(file);
    auto signature = readFile(sigPath);
    if (!bytes || !signature) {
        // When both reads fail, the message names the module file rather than the signature.
        std::cerr << "sign-module: cannot read " << (bytes ? sigPath : file) << "\n";
        return 2;
    }
    if (!ModuleSigner::verify(*key, *bytes, *signature)) {
        std::cout << "signature does not verify\n";
        return 1;
    }
    std::cout << "signature verifies\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    try {
        if (args.size() == 2 && args[0] == "keygen") return keygen(args[1]);
        if (args.size() == 2 && args[0] == "public") {
            auto signer = loadKey(args[1]);
            if (!signer) return 2;
            std::cout << signer->publicKeyHex() << "\n";
            return 0;
        }
        // Without a fourth argument the suffix is appended to the whole name, so movie.bin pairs
        // with movie.bin.sig. A wrong argument count matches no branch and falls through to the
        // usage text.
        if ((args.size() == 3 || args.size() == 4) && args[0] == "sign")
            return sign(args[1], args[2], args.size() == 4 ? args[3] : args[2] + ".sig");
        if ((args.size() == 3 || args.size() == 4) && args[0] == "verify")
            return verify(args[1], args[2], args.size() == 4 ? args[3] : args[2] + ".sig");
    } catch (const std::exception& e) {
        // Exceptions from ModuleSigner, such as a failed signing, end here as status 2, which
        // keeps them apart from the 1 of a signature that does not match.
        std::cerr << "sign-module: " << e.what() << "\n";
        return 2;
    }
    std::cerr << kUsage;
    return 2;
}
