// Screenshot files: GL's rows come bottom-up; the PNG must read top-down, in RGB.
#include <gtest/gtest.h>

#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include "platform/render/renderer.h"

namespace ll {
namespace {

TEST(Screenshot, WritesTopDownRgb) {
    // 2 x 2, bottom row first: red, green / top row: blue, white.
    const unsigned char rgba[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 10};
    const std::string path = ::testing::TempDir() + "/shot.png";
    std::string error;
    ASSERT_TRUE(writeScreenshotPng(path, 2, 2, rgba, error)) << error;
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load(path.c_str(), &w, &h, &n, 0);
    ASSERT_NE(px, nullptr);
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(n, 3);
    const std::vector<unsigned char> got(px, px + 12);
    stbi_image_free(px);
    EXPECT_EQ(got, (std::vector<unsigned char>{0, 0, 255, 255, 255, 255, 255, 0, 0, 0, 255, 0}));
}

TEST(Screenshot, FailuresNameTheProblem) {
    const unsigned char rgba[4] = {0, 0, 0, 255};
    std::string error;
    EXPECT_FALSE(writeScreenshotPng("/no/such/folder/shot.png", 1, 1, rgba, error));
    EXPECT_NE(error.find("/no/such/folder/shot.png"), std::string::npos) << error;
    EXPECT_FALSE(writeScreenshotPng("x.png", 0, 5, rgba, error));
    EXPECT_FALSE(writeScreenshotPng("", 1, 1, rgba, error));
    // Without a GL context there is nothing to take a picture of.
    EXPECT_FALSE(Renderer::initialized());
    EXPECT_FALSE(Renderer::screenshot(::testing::TempDir() + "/none.png", error));
    EXPECT_EQ(error, "the renderer is not running");
}

} // namespace
} // namespace ll
