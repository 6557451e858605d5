#pragma once
// The real shared objects the loader's tests load, their bytes, and the
// committed test key pair that signs them.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "ModuleSigner.h"
#include "platform/classic/ModuleImage.h"
#include "platform/classic/ModuleSignature.h"

namespace pf::test {

class TestModules {
public:
    // libtest_movie.so: one class "test.movie.TestMovie" (see modules/TestMovie.cpp).
    static const std::vector<std::uint8_t>& movie();
    // The same module whose open entry throws.
    static const std::vector<std::uint8_t>& failingMovie();
    // A shared object without module entry points.
    static const std::vector<std::uint8_t>& plainObject();

    static const tools::ModuleSigner& signer();
    static classic::ModuleSignature publicKey();
    static std::vector<std::uint8_t> sign(std::span<const std::uint8_t> bytes);

    static classic::ModuleImage packaged(std::vector<std::uint8_t> bytes, std::string name = "TestMovie.swf");
    // Signed with the test key unless a signature is given.
    static classic::ModuleImage stored(std::vector<std::uint8_t> bytes, std::string name = "TestMovie.swf");

    // How often the test movie's static initialisers have run in this
    // process: a module that was never mapped never ran them.
    static int movieMappings();
};

}  // namespace pf::test
