#include "platform/platform_types.h"

#include "platform/core/reflection.h"

namespace ll {

void registerPlatformTypes() {
    auto& r = TypeRegistry::instance();
    (void)r;
}

} // namespace ll
