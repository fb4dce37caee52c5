#pragma once
// A table of owned values addressed by index + generation. Pages never move, so a lookup from the
// main thread stays valid while a loader thread allocates new slots.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace ll {

template <class T>
class SlotTable {
public:
    static constexpr uint32_t kPageSize = 4096;
    static constexpr uint32_t kMaxPages = 4096;

    SlotTable() : pages_(new std::atomic<Slot*>[kMaxPages]) {
        for (uint32_t i = 0; i < kMaxPages; ++i) pages_[i].store(nullptr, std::memory_order_relaxed);
    }
    ~SlotTable() {
        for (uint32_t i = 0; i < kMaxPages; ++i) {
            Slot* p = pages_[i].load();
            if (!p) continue;
            for (uint32_t j = 0; j < kPageSize; ++j) delete p[j].value.load();
            delete[] p;
        }
    }

    // Takes ownership; returns {index, generation}.
    std::pair<uint32_t, uint32_t> allocate(T* value) {
        std::lock_guard lock(mutex_);
        uint32_t index;
        if (!free_.empty()) {
            index = free_.back();
            free_.pop_back();
        } else {
            index = next_.load(std::memory_order_relaxed);
            const uint32_t page = index / kPageSize;
            if (page >= kMaxPages) std::abort();
            if (!pages_[page].load(std::memory_order_acquire)) pages_[page].store(new Slot[kPageSize], std::memory_order_release);
            next_.store(index + 1, std::memory_order_release);
        }
        Slot& s = slot(index);
        s.value.store(value, std::memory_order_release);
        ++live_;
        return {index, s.generation.load(std::memory_order_acquire)};
    }

    T* get(uint32_t index, uint32_t generation) const {
        if (index >= kMaxPages * kPageSize) return nullptr;
        Slot* page = pages_[index / kPageSize].load(std::memory_order_acquire);
        if (!page) return nullptr;
        const Slot& s = page[index % kPageSize];
        if (s.generation.load(std::memory_order_acquire) != generation) return nullptr;
        return s.value.load(std::memory_order_acquire);
    }

    // Deletes the value and makes every handle to the slot stale.
    void release(uint32_t index) {
        std::lock_guard lock(mutex_);
        Slot& s = slot(index);
        T* v = s.value.exchange(nullptr);
        s.generation.fetch_add(1);
        delete v;
        free_.push_back(index);
        --live_;
    }

    size_t live() const { return live_; }
    uint32_t capacityUsed() const { return next_.load(std::memory_order_acquire); }
    // Value in a slot regardless of generation (for iteration); null when free.
    T* at(uint32_t index) const {
        Slot* page = pages_[index / kPageSize].load(std::memory_order_acquire);
        return page ? page[index % kPageSize].value.load(std::memory_order_acquire) : nullptr;
    }

private:
    struct Slot {
        std::atomic<T*> value{nullptr};
        std::atomic<uint32_t> generation{1};
    };
    Slot& slot(uint32_t index) const { return pages_[index / kPageSize].load()[index % kPageSize]; }

    std::unique_ptr<std::atomic<Slot*>[]> pages_;
    std::mutex mutex_;
    std::vector<uint32_t> free_;
    std::atomic<uint32_t> next_{0};   // read by iteration without the lock
    std::atomic<size_t> live_{0};
};

} // namespace ll
