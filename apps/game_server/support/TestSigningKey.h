#pragma once
// The committed test key pair that signs the test modules. Its private half
// is public, so it is only ever a test's key.
#include "ModuleSigner.h"

namespace pf::test {

class TestSigningKey {
public:
    TestSigningKey() = delete;

    // Read once; throws when the key file does not read as a private key.
    static const tools::ModuleSigner& signer();
};

}  // namespace pf::test
