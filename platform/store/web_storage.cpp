#include "platform/store/web_storage.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <cstdlib>

namespace {

// The page's storage object (tools/web/pre.js), absent under node.
EM_JS(int, lifelineStorageFolder, (char* out, int size), {
    var s = Module.lifelineStorage;
    if (!s) return 0;
    stringToUTF8(s.folder, out, size);
    return 1;
});

EM_JS(char*, lifelineStorageProblem, (), {
    var s = Module.lifelineStorage;
    var text = s ? s.problem : "";
    var size = lengthBytesUTF8(text) + 1;
    var p = _malloc(size);
    stringToUTF8(text, p, size);
    return p;
});

EM_JS(void, lifelineStorageCommitted, (), {
    var s = Module.lifelineStorage;
    if (!s) return;
    s.committed++;
    s.sync();
});

EM_JS(void, lifelineStorageTrace, (int on), {
    if (Module.lifelineStorage) Module.lifelineStorage.trace = !!on;
});

} // namespace

namespace ll::web_storage {

std::string folder() {
    char buffer[256];
    if (!lifelineStorageFolder(buffer, sizeof buffer)) return {};
    // The same switch as the store's own write trace.
    const char* trace = std::getenv("LIFELINE_TRACE_STORE");
    lifelineStorageTrace(trace && std::string(trace) == "1");
    return buffer;
}

std::string problem() {
    char* text = lifelineStorageProblem();
    std::string out = text ? text : "";
    std::free(text);
    return out;
}

void committed() { lifelineStorageCommitted(); }

} // namespace ll::web_storage

#else

namespace ll::web_storage {

std::string folder() { return {}; }
std::string problem() { return {}; }
void committed() {}

} // namespace ll::web_storage

#endif
