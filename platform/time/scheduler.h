#pragma once
// DelayedCall: named methods of a component run after a delay in scaled seconds.
#include <string>
#include <string_view>

#include "platform/core/component.h"

namespace ll {

struct MethodInfo;

class Scheduler {
public:
    // `repeat` <= 0: once. Returns false (and logs) when the component has no such method.
    static bool schedule(Component* c, std::string_view method, double delay, double repeat = 0.0);
    static void cancel(const Component* c, std::string_view method);
    static void cancelAll(const Component* c);
    static bool isScheduled(const Component* c, std::string_view method);
    // Runs every call that is due at the current scaled time, in due order.
    static void runDue();
    static size_t pending();
    static void clear();
};

} // namespace ll
