#pragma once
// Where the progress store lives in a browser. The page keeps the folder `folder()` in the
// browser's storage (IndexedDB): the saved files are read into it before the game starts, and
// every committed write is copied back right after (tools/web/pre.js). A write that the store
// reports committed is on the storage once that copy ends, a moment later; a copy that fails is
// logged and tried again with the next write, and what the storage held before stays. When the
// saved files could not be read, nothing is ever copied back, so an empty store never replaces
// saved progress. Outside a browser page (the desktop, node) there is no such folder and all of
// this does nothing.
#include <string>

namespace ll::web_storage {

// "/progress" in a browser page, "" elsewhere.
std::string folder();
// Why progress cannot be kept in the browser's storage in this visit, "" while it can.
std::string problem();
// A write to a store in `folder()` committed: the page copies it to its storage.
void committed();
// Called by the page's loop after each frame: when a file in `folder()` changed since the last
// call (the store committed a write), committed().
void afterFrame();

} // namespace ll::web_storage
