// Screenshot files: GL's bottom-up RGBA rows to a top-down RGB PNG.
#include <cerrno>
#include <cstring>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#pragma GCC diagnostic pop

#include "platform/render/renderer.h"

namespace ll {

bool writeScreenshotPng(const std::string& path, int width, int height, const unsigned char* rgba, std::string& error) {
    if (width <= 0 || height <= 0 || !rgba) {
        error = "nothing to save (" + std::to_string(width) + "x" + std::to_string(height) + ")";
        return false;
    }
    if (path.empty()) {
        error = "no file name";
        return false;
    }
    // The size is worked out in size_t from the first factor on, so a large picture cannot
    // overflow int.
    std::vector<unsigned char> rgb(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        // Rows are read from the last to the first: with height 3, output row 0 comes from source
        // row 2. Each pixel's alpha byte is skipped.
        const unsigned char* src = rgba + static_cast<size_t>(height - 1 - y) * width * 4;
        unsigned char* dst = rgb.data() + static_cast<size_t>(y) * width * 3;
        for (int x = 0; x < width; ++x) {
            dst[x * 3 + 0] = src[x * 4 + 0];
            dst[x * 3 + 1] = src[x * 4 + 1];
            dst[x * 3 + 2] = src[x * 4 + 2];
        }
    }
    // Cleared so that a failure below does not report an earlier call's error; if errno stays 0,
    // the message has the path alone.
    errno = 0;
    if (!stbi_write_png(path.c_str(), width, height, 3, rgb.data(), width * 3)) {
        error = "cannot write " + path + (errno ? std::string(": ") + std::strerror(errno) : std::string());
        return false;
    }
    return true;
}

} // namespace ll
