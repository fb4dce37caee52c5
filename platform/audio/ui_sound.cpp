#include "platform/audio/ui_sound.h"

namespace ll {
namespace {

// Never destroyed: buttons may still be pressed while the process winds down.
AudioSource& clickSource() {
    static AudioSource* s = [] {
        auto* src = new AudioSource;
        src->clip = UiSound::kClickClip;
        src->volume = UiSound::kClickVolume;
        src->loop = false;
        src->playOnAwake = false;
        return src;
    }();
    return *s;
}

} // namespace

long long UiSound::clicks_ = 0;

const AudioSource& UiSound::source() { return clickSource(); }

void UiSound::click() {
    ++clicks_;
    clickSource().play();
}

} // namespace ll
