/*
 * Keeps a component's own enabled flag and passes the rest on. A change of the flag is reported to
 * World, while delayed calls and routines go to Scheduler and Routines with this component as
 * their owner, so no timing state is held here.
 */
#include "platform/core/component.h"

#include "platform/core/reflection.h"
#include "platform/core/world.h"
#include "platform/host/log.h"
#include "platform/time/routine.h"
#include "platform/time/scheduler.h"

namespace ll {

namespace {
// Returned by reference from typeName(), so it must be a lasting string; a literal there would
// bind to a temporary that dies on return.
const std::string kUnregistered = "Component";
}

const std::string& Component::typeName() const { return type_ ? type_->name : kUnregistered; }

void Component::reportMissing(std::string_view field, std::string_view consequence) const {
    std::string text = typeName() + " on " + object_.path() + ": " + std::string(field) + " is not set";
    if (!consequence.empty()) text += "; " + std::string(consequence);
    Log::error(text);
}

void Component::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // The flag is stored first, so isActiveAndEnabled() already gives the new answer while World
    // reacts. Without an object, or once destroyed, only the flag changes.
    if (!destroyed_ && object_) World::instance().componentEnabledChanged(this);
}

bool Component::isActiveAndEnabled() const {
    if (!enabled_ || destroyed_) return false;
    ObjectData* d = object_.data();
    return d && d->activeInHierarchy;
}

void Component::invoke(std::string_view method, float seconds) {
    Scheduler::schedule(this, method, seconds);
}

void Component::invokeRepeating(std::string_view method, float seconds, float repeatSeconds) {
    // A repeat of 0.5 passes unchanged; zero, negative and NaN all become 0.0.
    Scheduler::schedule(this, method, seconds, repeatSeconds > 0 ? repeatSeconds : 0.0);
}

void Component::cancelInvoke(std::string_view method) { Scheduler::cancel(this, method); }
void Component::cancelInvoke() { Scheduler::cancelAll(this); }
bool Component::isInvoking(std::string_view method) const { return Scheduler::isScheduled(this, method); }

// The header only forward-declares TimedRoutine, so this body needs routine.h.
void Component::startRoutine(TimedRoutine routine) { Routines::start(this, std::move(routine)); }
void Component::stopAllRoutines() { Routines::stopAll(this); }

} // namespace ll
