#pragma once
namespace ll {
// Adds the progress store's scenario command and expectation forms: `store set KEY INT`,
// `store settext KEY TEXT`, `store delete KEY`, `store clear`, `store fail on|off`, and
// `expect store KEY VALUE|absent`, `expect storetext KEY "TEXT"`.
void registerStoreScenario();
} // namespace ll
