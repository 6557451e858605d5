// The engine toolbox's traditional-to-simplified entry.
#include "engine/foundation/Util.h"

#include <gtest/gtest.h>

namespace {

TEST(Util, twToCNTurnsTraditionalTextSimplified) {
    EXPECT_EQ(Util::twToCN("我愛中國"), "我爱中国");
    EXPECT_EQ(Util::twToCN("幹乾鐘"), "干干钟");
    EXPECT_EQ(Util::twToCN(""), "");
    EXPECT_EQ(Util::twToCN("abc 123"), "abc 123");
}

}  // namespace
