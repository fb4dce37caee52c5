#include "platform/store/web_storage.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <sys/stat.h>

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

void afterFrame() {
    static const std::string dir = folder();
    if (dir.empty()) return;
    // The store's files: the database, and its write-ahead log where the commits land first.
    static long long seen[2] = {-1, -1};
    const char* names[2] = {"/progress.db", "/progress.db-wal"};
    bool changed = false;
    for (int i = 0; i < 2; ++i) {
        struct stat info;
        const std::string path = dir + names[i];
        long long mark = 0;
        if (::stat(path.c_str(), &info) == 0)
            mark = static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec + info.st_size * 7919LL;
        // The first look counts as a change: the writes of the start (before any frame) go too.
        if (mark != seen[i]) changed = true;
        seen[i] = mark;
    }
    if (changed) committed();
}

} // namespace ll::web_storage

#else

namespace ll::web_storage {

std::string folder() { return {}; }
std::string problem() { return {}; }
void committed() {}
void afterFrame() {}

} // namespace ll::web_storage

#endif
