// Child process for the progress store's kill and sharing tests.
//
//   store_writer PATH [COUNT [PREFIX]]
//
// Opens the store at PATH and writes PREFIX0 .. PREFIX(COUNT-1) (PREFIX defaults to "k", COUNT to
// a number large enough to be killed before finishing), key i holding i * 7 + 3. After each write
// has returned it prints "ack i" and flushes, so the parent knows which writes completed. A write
// that fails prints "fail i" and ends the program with status 1.
#include "platform/store/progress_store.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: store_writer PATH [COUNT [PREFIX]]\n");
        return 2;
    }
    const long count = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 100000000L;
    const std::string prefix = argc > 3 ? argv[3] : "k";

    ll::ProgressStore store;
    if (!store.open(argv[1])) {
        std::fprintf(stderr, "store_writer: could not open %s on disk\n", argv[1]);
        return 1;
    }
    for (long i = 0; i < count; ++i) {
        if (!store.setInt(prefix + std::to_string(i), static_cast<int32_t>(i * 7 + 3))) {
            std::printf("fail %ld\n", i);
            std::fflush(stdout);
            return 1;
        }
        std::printf("ack %ld\n", i);
        std::fflush(stdout);
    }
    store.close();
    return 0;
}
