#pragma once
// What every ad network client has in common: ad requests, banner sizes and anchors, the outcome
// of a shown video, and events that call every attached handler once.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ll::ads {

// What the game passes with a load. The game always sends an empty one: no targeting, no test
// devices; a network may read the fields, the game never fills them.
struct AdRequest {
    std::vector<std::string> keywords;
    std::vector<std::string> testDevices;
};

// The banner network's standard sizes, in its own units.
enum class BannerSize {
    Banner,            // 320 x 50
    MediumRectangle,   // 300 x 250
};
int bannerWidth(BannerSize size);
int bannerHeight(BannerSize size);
// "320x50", "300x250".
std::string bannerSizeName(BannerSize size);

enum class AdAnchor { TopLeft, TopCenter, TopRight, BottomLeft, BottomCenter, BottomRight };
// "TopLeft", "TopCenter", ...
std::string_view anchorName(AdAnchor anchor);
std::optional<AdAnchor> anchorFromName(std::string_view name);

// How a full-screen video ended, as the video network reports it.
enum class ShowResult { Failed, Skipped, Finished };
std::string_view showResultName(ShowResult result);   // "failed", "skipped", "finished"
std::optional<ShowResult> showResultFromName(std::string_view name);

// An event of an ad object. Handlers are attached and detached by id; raising calls every handler
// attached at that moment exactly once, in the order attached (a handler detached by an earlier
// one in the same raise is skipped).
template <class... Args>
class AdEvent {
public:
    using Handler = std::function<void(Args...)>;

    uint64_t attach(Handler handler) {
        const uint64_t id = ++lastId_;
        handlers_.emplace_back(id, std::move(handler));
        return id;
    }
    void detach(uint64_t id) {
        for (auto it = handlers_.begin(); it != handlers_.end(); ++it)
            if (it->first == id) {
                handlers_.erase(it);
                return;
            }
    }
    size_t handlerCount() const { return handlers_.size(); }
    void clear() { handlers_.clear(); }

    void raise(Args... args) const {
        const auto snapshot = handlers_;
        for (const auto& [id, handler] : snapshot)
            if (attached(id) && handler) handler(args...);
    }

private:
    bool attached(uint64_t id) const {
        for (const auto& h : handlers_)
            if (h.first == id) return true;
        return false;
    }
    std::vector<std::pair<uint64_t, Handler>> handlers_;
    uint64_t lastId_ = 0;
};

// The five events of a banner or an interstitial.
struct AdEvents {
    AdEvent<> loaded;
    AdEvent<const std::string&> failedToLoad;   // with the network's message
    AdEvent<> opening;
    AdEvent<> closed;
    AdEvent<> leftApplication;
};

} // namespace ll::ads
