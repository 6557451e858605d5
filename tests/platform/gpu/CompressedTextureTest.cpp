// Compressed texture files: a picture through the file and back, decoded by
// the context and by the CPU, and broken files refused before any upload.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "GpuFixture.h"
#include "platform/gpu/CompressedTexture.h"
#include "platform/gpu/ConcreteTexture.h"
#include "platform/gpu/Image.h"
#include "platform/gpu/RenderContext.h"

namespace pf::gpu::test {
namespace {

// Encodes one drawn picture into file bytes, hands them to parse or upload, and judges the outcome
// by a rendered frame, the error text or the count of live textures. sourcePicture supplies the
// input and meanError measures how far a frame strays from it. The static switch
// CompressedTexture::gpuDecodeAllowed selects who decodes, so tests that depend on it set it
// before they upload. TearDown puts it back to true, because a test can end with it false and the
// next one would inherit that.
class CompressedTextureTest : public GpuFixture {
protected:
    void TearDown() override {
        CompressedTexture::gpuDecodeAllowed = true;
        GpuFixture::TearDown();
    }
};

// A 64×64 picture: a gradient left to right, a red disc, a band fading out.
std::shared_ptr<BitmapData> sourcePicture() {
    auto bmp = std::make_shared<BitmapData>(64, 64, 0u);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // Green rises with x from 0 to 252 and blue falls with y from 255 to 3, so neither
            // overflows its eight bits.
            std::uint32_t rgb = static_cast<std::uint32_t>(x * 4) << 8 | static_cast<std::uint32_t>(255 - y * 4);
            if (std::hypot(x - 40, y - 24) < 12) rgb = 0xE02020;
            // Rows 48 to 63 fade from alpha 255 to 15 in steps of 16. The disc ends above row 36,
            // so it stays opaque.
            const std::uint32_t a = y < 48 ? 255 : static_cast<std::uint32_t>(255 - (y - 48) * 16);
            bmp->setPixel32(x, y, a << 24 | rgb);
        }
    return bmp;
}

// Mean channel difference of a frame against the source over black.
double meanError(const BitmapData& frame, const BitmapData& source) {
    double sum = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const std::uint32_t s = source.getPixel32(x, y), f = frame.getPixel32(x, y);
            // The frame holds the picture already blended over black, so each source channel is
            // scaled by its alpha first: 200 at alpha 51 is expected as 40.
            const double a = (s >> 24) / 255.0;
            for (int shift : {16, 8, 0})
                sum += std::abs(double((f >> shift) & 0xFF) - ((s >> shift) & 0xFF) * a);
        }
    return sum / (64 * 64 * 3);
}

TEST_F(CompressedTextureTest, aPictureComesBackWithinToleranceDecodedByTheContextOrTheCpu) {
    const auto source = sourcePicture();
    const std::vector<std::uint8_t> file = CompressedTexture::encode(*source, CompressedTexture::Format::Etc2Rgba);
    std::string error;
    auto parsed = CompressedTexture::parse(file, error);
    ASSERT_TRUE(parsed) << error;
    EXPECT_EQ(parsed->levels.size(), 7u);  // 64 down to 1
    // 16 by 16 blocks, each covering 4×4 pixels in 16 bytes, make 4096 bytes.
    EXPECT_EQ(parsed->levels[0].blocks.size(), 16u * 16u * 16u);
    for (bool onGpu : {true, false}) {
        SCOPED_TRACE(onGpu);
        // Without ETC2 in the context only this pass is skipped; the CPU pass still runs.
        if (onGpu && !gpu().context()->hasEtc2()) continue;
        CompressedTexture::gpuDecodeAllowed = onGpu;
        // The image of the previous pass must go, or it would show through the half-transparent
        // band of the new one.
        stage().removeChildren(0, -1, true);
        auto texture = CompressedTexture::upload(file, 1, false, error);
        ASSERT_TRUE(texture) << error;
        stage().addChild(std::make_shared<Image>(texture));
        auto f = frame();
        EXPECT_LT(meanError(*f, *source), 6.0);
        EXPECT_TRUE(pixelNear(*f, 40, 24, 0xE02020, 24));
        // Alpha is 63 here, which leaves green 8 and blue 15 at about 2 and 4: nearly black.
        EXPECT_TRUE(pixelNear(*f, 2, 60, 0x000000, 24));
    }
}

TEST_F(CompressedTextureTest, theContextsDecodeAndTheCpusAgree) {
    if (!gpu().context()->hasEtc2()) GTEST_SKIP() << "the context decodes no ETC2";
    const auto file = CompressedTexture::encode(*sourcePicture(), CompressedTexture::Format::Etc2Rgba, false);
    std::string error;
    CompressedTexture::gpuDecodeAllowed = true;
    stage().addChild(std::make_shared<Image>(CompressedTexture::upload(file, 1, false, error)));
    const auto byContext = frame();
    stage().removeChildren(0, -1, true);
    CompressedTexture::gpuDecodeAllowed = false;
    stage().addChild(std::make_shared<Image>(CompressedTexture::upload(file, 1, false, error)));
    const auto byCpu = frame();
    // Every third pixel in both directions is compared, with one step per channel allowed for
    // rounding.
    for (int y = 0; y < 64; y += 3)
        for (int x = 0; x < 64; x += 3) ASSERT_TRUE(pixelNear(*byCpu, x, y, byContext->getPixel32(x, y) & 0xFFFFFF, 1));
}

TEST_F(CompressedTextureTest, brokenFilesAreRefusedWithAReason) {
    const auto good = CompressedTexture::encode(*sourcePicture(), CompressedTexture::Format::Etc2Rgba);
    // Copies the good file and changes one byte, so that a refusal can be traced to that byte.
    auto with = [&](std::size_t at, std::uint8_t value) {
        auto f = good;
        f[at] = value;
        return f;
    };
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        const char* reason;
    };
    // The offsets follow the layout: a 16-byte header, then for each level a 4-byte length and its
    // blocks. Byte 9 is the second byte of the little-endian width, so 0x20 there turns 64 into
    // 8192 + 64 = 8256. The cut at 16 + 4 + 4096 + 2 falls inside the length of level 1.
    const std::vector<Case> cases = {
        {"empty", {}, "not a compressed texture file"},
        {"another signature", with(0, 'X'), "not a compressed texture file"},
        {"an unknown version", with(4, 9), "version 9 is unknown"},
        {"an unknown format", with(6, 7), "format 7 is unknown"},
        {"no levels", with(7, 0), "level count 0"},
        {"more levels than the size has", with(7, 8), "level count 8"},
        {"a zero width", [&] {
             // Clears all four bytes of the width; the expected "0x64" is width 0 by height 64,
             // not a hex number.
             auto f = good;
             std::memset(&f[8], 0, 4);
             return f;
         }(), "size 0x64"},
        {"a width beyond bounds", with(9, 0x20), "size 8256x64"},
        {"a level of the wrong length", with(16, 1), "level 0 holds"},
        {"truncated in a level", std::vector<std::uint8_t>(good.begin(), good.begin() + 1000), "truncated at level 0"},
        {"truncated before a level", std::vector<std::uint8_t>(good.begin(), good.begin() + 16 + 4 + 4096 + 2),
         "truncated at level 1"},
        {"bytes after the last level", [&] {
             auto f = good;
             f.push_back(0);
             return f;
         }(), "1 bytes after its last level"},
    };
    // Taken before the loop, so a texture left behind by a refused upload shows up as a difference
    // at the end.
    const std::size_t texturesBefore = ConcreteTexture::liveCount();
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(CompressedTexture::upload(c.bytes, 1, false, error)) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    }
    EXPECT_EQ(ConcreteTexture::liveCount(), texturesBefore);
}

TEST_F(CompressedTextureTest, theTextureComesBackAfterALostContext) {
    const auto source = sourcePicture();
    std::string error;
    // The encoded bytes are a temporary that is gone after this statement, so the later recovery
    // cannot lean on a buffer kept by the caller.
    auto texture = CompressedTexture::upload(CompressedTexture::encode(*source, CompressedTexture::Format::Etc2Rgba),
                                             1, true, error);
    ASSERT_TRUE(texture) << error;
    EXPECT_TRUE(texture->mipMapping());
    stage().addChild(std::make_shared<Image>(texture));
    gpu().simulateContextLoss();
    gpu().nextFrame(0.016);
    ASSERT_TRUE(gpu().hasContext());
    EXPECT_LT(meanError(*frame(), *source), 6.0);
}

}  // namespace
}  // namespace pf::gpu::test
