// Fuzz target: the progress store's keys and values. The input is a program of store operations
// on arbitrary bytes (writes, reads, deletes, listings, failing writes, reopening the file) that
// runs against a temporary database and against a plain map; the two must always agree.
#include "fuzz/fuzz_support.h"

#include <map>
#include <variant>

#include "platform/store/progress_store.h"

namespace {

// Reads the input front to back; past the end everything reads as zero.
class Bytes {
public:
    Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool done() const { return pos_ >= size_; }
    uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    int32_t int32() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v = (v << 8) | byte();
        return static_cast<int32_t>(v);
    }
    // A length byte, then that many bytes (a length of 255 takes two more length bytes).
    std::string text() {
        size_t n = byte();
        if (n == 255) n = (static_cast<size_t>(byte()) << 8) | byte();
        n = std::min(n, size_ - std::min(pos_, size_));
        std::string s(reinterpret_cast<const char*>(data_ + std::min(pos_, size_)), n);
        pos_ += n;
        return s;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

using Stored = std::variant<int32_t, std::string>;

void agree(const ll::ProgressStore& store, const std::map<std::string, Stored>& model, const std::string& key) {
    const auto it = model.find(key);
    const bool present = it != model.end();
    ll::fuzz::require(store.hasKey(key) == present, "hasKey agrees", key);
    const int32_t* number = present ? std::get_if<int32_t>(&it->second) : nullptr;
    const std::string* text = present ? std::get_if<std::string>(&it->second) : nullptr;
    ll::fuzz::require(store.getInt(key) == (number ? *number : 0), "getInt agrees", key);
    ll::fuzz::require(store.getInt(key, -77) == (number ? *number : -77), "getInt with a fallback agrees", key);
    ll::fuzz::require(store.getText(key) == (text ? *text : std::string()), "getText agrees", key);
    ll::fuzz::require(store.getText(key, "fallback") == (text ? *text : std::string("fallback")),
                      "getText with a fallback agrees", key);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static ll::ProgressStore store;
    static const std::string path = ll::fuzz::scratchDir() + "/store.db";
    if (!store.isOpen()) ll::fuzz::require(store.open(path) && store.isPersistent(), "the store opens on disk", path);
    ll::fuzz::require(store.deleteAll(), "the store empties");

    std::map<std::string, Stored> model;
    Bytes in(data, size);
    int steps = 0;
    while (!in.done() && steps++ < 64) {
        switch (in.byte() % 9) {
        case 0: {
            const std::string key = in.text(), value = in.text();
            ll::fuzz::require(store.setText(key, value), "setText succeeds", key);
            model[key] = value;
            break;
        }
        case 1: {
            const std::string key = in.text();
            const int32_t value = in.int32();
            ll::fuzz::require(store.setInt(key, value), "setInt succeeds", key);
            model[key] = value;
            break;
        }
        case 2:
        case 3:
            agree(store, model, in.text());
            break;
        case 4: {
            const std::string key = in.text();
            ll::fuzz::require(store.deleteKey(key), "deleteKey succeeds", key);
            model.erase(key);
            break;
        }
        case 5: {
            std::vector<std::string> expected;
            for (const auto& [key, value] : model) expected.push_back(key);
            ll::fuzz::require(store.keys() == expected, "keys() lists every key, sorted byte-wise");
            break;
        }
        case 6: {
            // A full disk: the write fails and loses nothing. Writing the value a key already
            // holds changes no byte of the file, so SQLite may let that one succeed.
            const std::string key = in.text(), value = in.text();
            const Stored wanted = (value.size() % 2) ? Stored(value) : Stored(in.int32());
            store.setWriteFailureForTesting(true);
            const bool written = std::holds_alternative<std::string>(wanted)
                                     ? store.setText(key, std::get<std::string>(wanted))
                                     : store.setInt(key, std::get<int32_t>(wanted));
            store.setWriteFailureForTesting(false);
            const auto it = model.find(key);
            const bool unchanged = it != model.end() && it->second == wanted;
            ll::fuzz::require(!written || unchanged, "a write that changes the file fails on a full disk", key);
            agree(store, model, key);
            break;
        }
        case 7: {
            // What was written is in the file: close, reopen, compare everything.
            store.close();
            ll::fuzz::require(store.open(path) && store.isPersistent(), "the store reopens on disk", path);
            for (const auto& [key, value] : model) agree(store, model, key);
            break;
        }
        case 8: {
            const std::string key = in.text();
            agree(store, model, key);
            ll::fuzz::require(store.deleteKey(key), "deleting an absent or present key succeeds", key);
            model.erase(key);
            agree(store, model, key);
            break;
        }
        }
    }
    for (const auto& [key, value] : model) agree(store, model, key);
    return 0;
}
