#pragma once
// Client of the video network: full-screen videos on its default placement and on named
// placements. The network caches its ads by itself after initialisation; the game only asks
// whether a placement is ready at the moment it wants to show one.
#include <functional>
#include <optional>
#include <string>

#include "platform/ads/ad_types.h"

namespace ll::ads {

class VideoNetwork {
public:
    using ResultHandler = std::function<void(ShowResult)>;
    virtual ~VideoNetwork() = default;
    virtual void initialize(const std::string& gameId) = 0;
    // Whether an ad of that placement (none: the default placement) can be shown now.
    virtual bool isReady(const std::optional<std::string>& placement) = 0;
    // Shows that placement; the handler, when given, is called once with how the video ended
    // (failed when nothing could be shown).
    virtual void show(const std::optional<std::string>& placement, ResultHandler onResult) = 0;
};

} // namespace ll::ads
