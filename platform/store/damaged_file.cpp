#include "platform/store/damaged_file.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace ll {
namespace {

// Companion files SQLite keeps next to a database; they travel with it when it is moved aside.
constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};

constexpr char kSqliteMagic[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f',
                                   'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};

// rename() that fails with EEXIST instead of replacing an existing file.
int renameNoReplace(const std::string& from, const std::string& to) {
#ifdef __EMSCRIPTEN__
    // The browser's file system has neither renameat2 nor hard links. It lives in this page's
    // memory and only this thread changes it, so nothing can take the name between the check
    // and the rename.
    if (pathExists(to)) {
        errno = EEXIST;
        return -1;
    }
    return ::rename(from.c_str(), to.c_str());
#else
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return -1;
    // Filesystems without RENAME_NOREPLACE: a hard link refuses an existing name too.
    if (::link(from.c_str(), to.c_str()) != 0) return -1;
    if (::unlink(from.c_str()) == 0) return 0;
    int error = errno;
    ::unlink(to.c_str());
    errno = error;
    return -1;
#endif
}

} // namespace

bool pathExists(const std::string& path) {
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0 || errno != ENOENT;
}

bool isDamageCode(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

bool moveDamagedAside(const std::string& file, std::string& aside, std::string& error) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string stem = file + ".damaged-" + stamp;
    for (int n = 0; n < 10000 && aside.empty(); ++n) {
        std::string candidate = n == 0 ? stem : stem + "-" + std::to_string(n);
        bool taken = pathExists(candidate);
        for (const char* suffix : kCompanions) taken = taken || pathExists(candidate + suffix);
        if (taken) continue;
        if (renameNoReplace(file, candidate) == 0) {
            aside = candidate;
        } else if (errno != EEXIST) {
            error = "renaming it to " + candidate + " failed: " + std::strerror(errno);
            return false;
        }
    }
    if (aside.empty()) {
        error = "no free name starting with " + stem;
        return false;
    }
    for (const char* suffix : kCompanions) {
        const std::string from = file + suffix;
        if (!pathExists(from)) continue;
        if (renameNoReplace(from, aside + suffix) != 0) {
            error = "moved it to " + aside + " but renaming " + from + " to " + aside + suffix +
                    " failed: " + std::strerror(errno);
            return false;
        }
    }
    return true;
}

std::string storeHeaderProblem(const std::string& file, uintmax_t size) {
    std::ifstream in(file, std::ios::binary);
    char header[sizeof kSqliteMagic] = {};
    if (!in.read(header, sizeof header) || std::memcmp(header, kSqliteMagic, sizeof header) != 0)
        return "it is not an SQLite database";
    if (size < 512) return "it is truncated (" + std::to_string(size) + " bytes)";
    return {};
}

} // namespace ll
