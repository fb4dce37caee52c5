#include "platform/core/process_value.h"

#include <vector>

namespace ll::ProcessValues {
namespace {

// A function-local list: values defined in other files enrol during static initialisation, in
// whatever order the linker gives their files.
std::vector<std::function<void()>>& restores() {
    static std::vector<std::function<void()>> list;
    return list;
}

} // namespace

void enrol(std::function<void()> restore) { restores().push_back(std::move(restore)); }

void resetAll() {
    for (const auto& restore : restores()) restore();
}

std::size_t count() { return restores().size(); }

} // namespace ll::ProcessValues
