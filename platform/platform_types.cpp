#include "platform/platform_types.h"

#include "platform/core/reflection.h"
#include "platform/render/camera.h"

namespace ll {

void registerPlatformTypes() {
    auto& r = TypeRegistry::instance();
    r.add<Camera>();
}

} // namespace ll
