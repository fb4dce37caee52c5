// png_probe: checks a screenshot for the window tests.
//   png_probe FILE size W H                 the picture is W x H
//   png_probe FILE nonblank                 the picture is not one flat colour
//   png_probe FILE pixel X Y R G B [TOL]    the pixel at X, Y (from the top-left) is within TOL (default 24) of R G B
//   png_probe FILE bluer X Y                the pixel is clearly more blue than red (sky)
//   png_probe FILE differs OTHER FRACTION   at least FRACTION of the pixels differ between the two pictures
// Prints what it found; exit status 0 when the check holds, 1 when not, 2 on bad use or an unreadable file.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

namespace {

struct Picture {
    int w = 0, h = 0;
    unsigned char* px = nullptr;
    ~Picture() { if (px) stbi_image_free(px); }
    bool load(const char* path) {
        int n = 0;
        px = stbi_load(path, &w, &h, &n, 3);
        return px != nullptr;
    }
    const unsigned char* at(int x, int y) const { return px + (static_cast<size_t>(y) * w + x) * 3; }
};

int usage() {
    std::fprintf(stderr, "usage: png_probe FILE size W H | nonblank | pixel X Y R G B [TOL] | bluer X Y | differs OTHER FRACTION\n");
    return 2;
}

bool number(const char* s, double& out) {
    char* end = nullptr;
    out = std::strtod(s, &end);
    return end && *end == '\0' && end != s;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) return usage();
    Picture p;
    if (!p.load(argv[1])) {
        std::fprintf(stderr, "png_probe: cannot read %s: %s\n", argv[1], stbi_failure_reason());
        return 2;
    }
    const std::string what = argv[2];
    double a[6] = {};
    for (int i = 3; i < argc && i < 9; ++i)
        if (what != "differs" && !number(argv[i], a[i - 3])) return usage();
    auto inside = [&](double x, double y) { return x >= 0 && y >= 0 && x < p.w && y < p.h; };

    if (what == "size" && argc == 5) {
        std::printf("%s is %dx%d\n", argv[1], p.w, p.h);
        return (p.w == static_cast<int>(a[0]) && p.h == static_cast<int>(a[1])) ? 0 : 1;
    }
    if (what == "nonblank" && argc == 3) {
        double sum[3] = {}, sq[3] = {};
        const size_t n = static_cast<size_t>(p.w) * p.h;
        for (size_t i = 0; i < n; ++i)
            for (int c = 0; c < 3; ++c) {
                sum[c] += p.px[i * 3 + c];
                sq[c] += double(p.px[i * 3 + c]) * p.px[i * 3 + c];
            }
        double spread = 0;
        for (int c = 0; c < 3; ++c) spread += std::sqrt(std::max(0.0, sq[c] / n - (sum[c] / n) * (sum[c] / n)));
        std::printf("%s: colour spread %.1f\n", argv[1], spread);
        return spread > 20.0 ? 0 : 1;
    }
    if (what == "pixel" && (argc == 8 || argc == 9)) {
        if (!inside(a[0], a[1])) return usage();
        const double tol = argc == 9 ? a[5] : 24.0;
        const unsigned char* q = p.at(static_cast<int>(a[0]), static_cast<int>(a[1]));
        std::printf("%s at %d,%d: %d %d %d (want %d %d %d within %d)\n", argv[1], int(a[0]), int(a[1]), q[0], q[1], q[2],
                    int(a[2]), int(a[3]), int(a[4]), int(tol));
        for (int c = 0; c < 3; ++c)
            if (std::fabs(q[c] - a[2 + c]) > tol) return 1;
        return 0;
    }
    if (what == "bluer" && argc == 5) {
        if (!inside(a[0], a[1])) return usage();
        const unsigned char* q = p.at(static_cast<int>(a[0]), static_cast<int>(a[1]));
        std::printf("%s at %d,%d: %d %d %d\n", argv[1], int(a[0]), int(a[1]), q[0], q[1], q[2]);
        return q[2] > q[0] + 30 ? 0 : 1;
    }
    if (what == "differs" && argc == 5) {
        Picture o;
        double fraction = 0;
        if (!o.load(argv[3]) || !number(argv[4], fraction)) return usage();
        if (o.w != p.w || o.h != p.h) {
            std::printf("sizes differ: %dx%d and %dx%d\n", p.w, p.h, o.w, o.h);
            return 0;
        }
        size_t differing = 0;
        const size_t n = static_cast<size_t>(p.w) * p.h;
        for (size_t i = 0; i < n; ++i) {
            int d = 0;
            for (int c = 0; c < 3; ++c) d += std::abs(int(p.px[i * 3 + c]) - int(o.px[i * 3 + c]));
            if (d > 24) ++differing;
        }
        std::printf("%.3f of the pixels differ\n", double(differing) / n);
        return double(differing) / n >= fraction ? 0 : 1;
    }
    return usage();
}
