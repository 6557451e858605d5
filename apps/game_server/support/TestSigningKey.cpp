// The test key, read from the path the build sets.
#include "support/TestSigningKey.h"

#include <stdexcept>
#include <string>
#include <utility>

#include "support/BuiltFile.h"

#ifndef PF_TEST_MODULE_KEY
#error "PF_TEST_MODULE_KEY must be defined by the build (see tests/support/CMakeLists.txt)"
#endif

namespace pf::test {

// The key is parsed on the first call and kept for the rest of the run. If reading or parsing
// throws, the static stays uninitialised, so the next call tries again.
const tools::ModuleSigner& TestSigningKey::signer() {
    static const tools::ModuleSigner signer = [] {
        const auto pem = BuiltFile::read(PF_TEST_MODULE_KEY);
        auto made = tools::ModuleSigner::fromPem(std::string(pem.begin(), pem.end()));
        if (!made) throw std::runtime_error("the test key does not read");
        return std::move(*made);
    }();
    return signer;
}

}  // namespace pf::test
