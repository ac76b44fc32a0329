#include "PngDecode.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

namespace vornexa {
namespace {

TEST(WindowIcon, IsA32By32PictureWithTransparentCorners) {
    std::ifstream file(VORNEXA_SOURCE_DIR "/game/assets/icon.png", std::ios::binary);
    ASSERT_TRUE(file);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    PngPixels icon;
    ASSERT_TRUE(DecodePng(bytes.data(), bytes.size(), icon));
    ASSERT_EQ(icon.width, 32);
    ASSERT_EQ(icon.height, 32);
    auto alphaAt = [&](int x, int y) { return icon.rgba[(y * 32 + x) * 4 + 3]; };
    for (const auto& [x, y] : {std::pair{0, 0}, {31, 0}, {0, 31}, {31, 31}}) {
        EXPECT_EQ(alphaAt(x, y), 0) << x << "," << y;
    }
    EXPECT_EQ(alphaAt(16, 16), 255);
}

}  // namespace
}  // namespace vornexa
