/*
 * Reads the PNG icon of each of seven sizes, decodes it and samples single pixels: the four
 * corners must be fully transparent, and nine spots must have their exact colour. The spots are
 * given once, for a 32 pixel design, and scaled to the size under test.
 */
#include "PngDecode.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace vornexa {
namespace {

using Rgba = std::array<uint8_t, 4>;

struct Spot {
    const char* what;
    int x, y;  // in the 32 pixel design
    Rgba colour;
};

// One spot inside each block of the 32 pixel design, and one inside the
// lifted block: every size must show the same picture there.
constexpr Spot kSpots[] = {
    {"red", 7, 7, {255, 0, 0, 255}},         {"yellow", 16, 7, {255, 255, 0, 255}},
    {"green", 25, 7, {0, 255, 0, 255}},      {"blue", 7, 16, {0, 0, 255, 255}},
    {"white", 16, 16, {255, 255, 255, 255}}, {"magenta", 25, 16, {255, 0, 255, 255}},
    {"cyan", 7, 25, {0, 255, 255, 255}},     {"dark red", 16, 25, {127, 0, 0, 255}},
    {"lifted", 26, 21, {255, 128, 0, 255}},
};

class IconTest : public testing::TestWithParam<int> {};

TEST_P(IconTest, ShowsThePuzzleWithTransparentCorners) {
    const int size = GetParam();
    std::ifstream file(VORNEXA_SOURCE_DIR "/game/assets/icon" + std::to_string(size) + ".png", std::ios::binary);
    ASSERT_TRUE(file);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    PngPixels icon;
    // These fatal assertions come before the lookup below because it indexes the pixels by size
    // with no bounds check.
    ASSERT_TRUE(DecodePng(bytes.data(), bytes.size(), icon));
    ASSERT_EQ(icon.width, size);
    ASSERT_EQ(icon.height, size);
    auto at = [&](int x, int y) {
        const uint8_t* p = &icon.rgba[(y * size + x) * 4];
        return Rgba{p[0], p[1], p[2], p[3]};
    };
    for (const auto& [x, y] : {std::pair{0, 0}, {size - 1, 0}, {0, size - 1}, {size - 1, size - 1}}) {
        EXPECT_EQ(at(x, y)[3], 0) << "corner " << x << "," << y;
    }
    for (const Spot& spot : kSpots) {
        // Integer division rounds down: spot 7 lands on pixel 3 at size 16, 5 at 24 and 56 at 256.
        // A spot has to stay inside its block after this rounding.
        EXPECT_EQ(at(spot.x * size / 32, spot.y * size / 32), spot.colour) << spot.what;
    }
}

INSTANTIATE_TEST_SUITE_P(EverySize, IconTest, testing::Values(16, 24, 32, 48, 64, 128, 256));

}  // namespace
}  // namespace vornexa
