#pragma once
// TimedRoutine: a C++20 coroutine owned by a component, resumed by the engine on the main thread.
//
//   TimedRoutine Foo::intro() {
//       co_await WaitSeconds{2.0f};        // scaled seconds
//       co_await loadHandle;               // until an asynchronous scene load is done
//       co_await NextFrame{};
//   }
#include <exception>
#include <memory>

#include "platform/core/coroutine.h"

namespace ll {

class AsyncLoad;

struct RoutineWait {
    enum class Kind { None, Seconds, NextFrame, Load } kind = Kind::None;
    double until = 0.0;                    // scaled time to resume at
    std::shared_ptr<AsyncLoad> load;
};

class TimedRoutine {
public:
    struct promise_type {
        RoutineWait wait;
        TimedRoutine get_return_object() { return TimedRoutine(coro::coroutine_handle<promise_type>::from_promise(*this)); }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = coro::coroutine_handle<promise_type>;

    TimedRoutine() = default;
    explicit TimedRoutine(Handle h) : handle_(h) {}
    TimedRoutine(TimedRoutine&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
    TimedRoutine& operator=(TimedRoutine&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = o.handle_;
            o.handle_ = {};
        }
        return *this;
    }
    TimedRoutine(const TimedRoutine&) = delete;
    ~TimedRoutine() {
        if (handle_) handle_.destroy();
    }
    Handle release() {
        Handle h = handle_;
        handle_ = {};
        return h;
    }

private:
    Handle handle_;
};

// co_await WaitSeconds{s}: resume after s scaled seconds.
struct WaitSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(TimedRoutine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

// co_await NextFrame{}: resume in the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(TimedRoutine::Handle h) const noexcept { h.promise().wait = {RoutineWait::Kind::NextFrame, 0.0, nullptr}; }
    void await_resume() const noexcept {}
};

// co_await WaitLoad{handle}: resume once the load is done.
struct WaitLoad {
    std::shared_ptr<AsyncLoad> load;
    bool await_ready() const noexcept;
    void await_suspend(TimedRoutine::Handle h) const noexcept { h.promise().wait = {RoutineWait::Kind::Load, 0.0, load}; }
    void await_resume() const noexcept {}
};

class Component;

class Routines {
public:
    static void start(Component* owner, TimedRoutine routine);
    static void stopAll(const Component* owner);
    // Resumes every routine whose wait is over; drops those whose owner is gone.
    static void resumeDue();
    static size_t running();
    static void clear();
};

} // namespace ll

namespace ll {
// co_await on a load handle waits for it.
inline WaitLoad operator co_await(std::shared_ptr<AsyncLoad> load) { return WaitLoad{std::move(load)}; }
} // namespace ll
