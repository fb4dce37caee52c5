#pragma once
// C++20 coroutines under one name, ll::coro, whichever standard library the build uses: the
// desktop's has <coroutine>; the web build's (emscripten's libc++) has them only in
// <experimental/coroutine>, where the compiler looks for them too.
#if __has_include(<coroutine>)
#include <coroutine>
namespace ll::coro {
using std::coroutine_handle;
using std::noop_coroutine;
using std::suspend_always;
using std::suspend_never;
} // namespace ll::coro
#else
#include <experimental/coroutine>
namespace ll::coro {
using std::experimental::coroutine_handle;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
} // namespace ll::coro
#endif
