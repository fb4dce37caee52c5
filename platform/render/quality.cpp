/*
 * Holds the process-wide render quality level and gives its name; a number outside low to high
 * leaves the level as it was and is logged, not clamped.
 */
#include "platform/render/quality.h"

#include <string>

#include "platform/host/log.h"

namespace ll {

int Quality::level_ = Quality::kInitial;

void Quality::setLevel(int level) {
    if (level < kLow || level > kHigh) {
        Log::error("Render quality level " + std::to_string(level) + " does not exist (0 to 2); kept " +
                   std::to_string(level_));
        return;
    }
    level_ = level;
}

const char* Quality::name(int level) {
    switch (level) {
    case kLow: return "low";
    case kMedium: return "medium";
    case kHigh: return "high";
    default: return "unknown";
    }
}

} // namespace ll
