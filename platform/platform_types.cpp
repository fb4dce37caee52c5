#include "platform/platform_types.h"

#include "platform/audio/audio_source.h"
#include "platform/core/reflection.h"
#include "platform/render/camera.h"

namespace ll {

void registerPlatformTypes() {
    auto& r = TypeRegistry::instance();
    r.add<Camera>();
    r.add<AudioSource>();
}

} // namespace ll
