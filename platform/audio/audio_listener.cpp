/*
 * Stores the one gain that Audio::update compares with the last value it sent, so a change reaches
 * the device at the next update.
 */
#include "platform/audio/audio_listener.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/host/log.h"

namespace ll {

float AudioListener::volume_ = 1.0f;

void AudioListener::setVolume(float value) {
    if (!std::isfinite(value)) {
        Log::error("AudioListener: volume must be a number from 0 to 1; kept " + std::to_string(volume_));
        return;
    }
    volume_ = std::clamp(value, 0.0f, 1.0f);
}

} // namespace ll
