#pragma once
// The size of the game's view in pixels; the app sets it when the window opens or is resized.
namespace ll {

class Screen {
public:
    static constexpr int kDefaultWidth = 1280;
    static constexpr int kDefaultHeight = 720;

    static int width() { return width_; }
    static int height() { return height_; }
    // Sizes below one pixel are taken as one pixel.
    static void setSize(int width, int height);
    // Back to 1280x720 (new scenario).
    static void reset() { setSize(kDefaultWidth, kDefaultHeight); }

private:
    static int width_;
    static int height_;
};

} // namespace ll
