// The build's trusted key and the verification of detached signatures.
#include <gtest/gtest.h>

#include "TestModules.h"
#include "platform/classic/ModuleSignature.h"

namespace pf::classic {
namespace {

using test::TestModules;

TEST(ModuleSignatureTest, theDefaultBuildTrustsThePublicHalfOfTheTestKey) {
    if (!ModuleSignature::buildKeyIsTestKey()) GTEST_SKIP() << "built with another module key";
    EXPECT_EQ(ModuleSignature::buildKey().hex(), TestModules::signer().publicKeyHex());
}

TEST(ModuleSignatureTest, keysAreReadOnlyFromSixtyFourHexDigits) {
    const std::string hex = TestModules::signer().publicKeyHex();
    ASSERT_TRUE(ModuleSignature::fromHex(hex));
    EXPECT_EQ(ModuleSignature::fromHex(hex)->hex(), hex);
    for (const std::string& bad : {std::string(), hex.substr(1), hex + "0", "g" + hex.substr(1)})
        EXPECT_FALSE(ModuleSignature::fromHex(bad)) << bad;
}

TEST(ModuleSignatureTest, onlyTheSignatureOfTheseBytesByThisKeyVerifies) {
    const std::vector<std::uint8_t> bytes = {1, 2, 3, 4, 5};
    const auto signature = TestModules::sign(bytes);
    const ModuleSignature key = TestModules::publicKey();
    EXPECT_TRUE(key.verify(bytes, signature));

    auto otherBytes = bytes;
    otherBytes.back() = 6;
    auto bentSignature = signature;
    bentSignature[10] ^= 0x80;
    EXPECT_FALSE(key.verify(otherBytes, signature));
    EXPECT_FALSE(key.verify(bytes, bentSignature));
    EXPECT_FALSE(key.verify(bytes, std::span(signature).first(63)));
    EXPECT_FALSE(key.verify(bytes, {}));
    auto other = tools::ModuleSigner::generate();
    ASSERT_TRUE(other);
    EXPECT_FALSE(ModuleSignature(other->publicKey()).verify(bytes, signature));
}

}  // namespace
}  // namespace pf::classic
