// Fuzz target: the ad settings file (content/ads.json) and both of its readers, the sandbox
// networks' settings and the ad facade's identifiers. Whatever the file holds, reading it reports
// and goes on.
#include "fuzz/fuzz_support.h"

#include <filesystem>
#include <fstream>

#include "game/ads/AdmobScript.h"
#include "platform/ads/ad_settings.h"
#include "platform/ads/sandbox.h"
#include "platform/core/scene_manager.h"
#include "platform/core/world.h"
#include "platform/engine/engine.h"
#include "platform/host/log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ll::fuzz::initEngine();
    namespace fs = std::filesystem;
    static const fs::path dir = [] {
        fs::path d = fs::path(ll::fuzz::scratchDir()) / "content";
        fs::create_directories(d);
        ll::SceneManager::setContentDir(d.string());
        return d;
    }();
    const fs::path file = dir / "ads.json";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    // One modification time for every input: the reader reports a broken file once per version,
    // and a new time per input would make every report new.
    std::error_code ec;
    fs::last_write_time(file, fs::file_time_type(std::chrono::seconds(1700000000)), ec);

    const ll::ads::AdSettingsDocument doc = ll::ads::readAdSettings();
    ll::fuzz::require(doc.doc.is_object(), "the settings read as an object");
    ll::ads::Sandbox::instance().loadSettings();
    ll::World::instance().createObject("Ads").addComponent<ll::AdmobScript>();
    ll::Engine::resetForRun();
    return 0;
}
