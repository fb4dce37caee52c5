/*
 * Stores the view size, which starts at the defaults and never drops below 1.
 */
#include "platform/ui/screen.h"

#include <algorithm>

namespace ll {

int Screen::width_ = Screen::kDefaultWidth;
int Screen::height_ = Screen::kDefaultHeight;

void Screen::setSize(int width, int height) {
    width_ = std::max(1, width);
    height_ = std::max(1, height);
}

} // namespace ll
