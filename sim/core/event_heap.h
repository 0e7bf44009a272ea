// A binary min-heap of event ids of static capacity, each id with its own key, for the virtual
// clock's queues. Every id knows its place in the heap, so an event leaves it in O(log n) when it
// is cancelled, and a periodic event at the top is re-keyed in place.
#pragma once

#include <cstdint>

namespace sim {

template <int Capacity> class EventHeap {
  public:
    // Ordered by `first`, then by `second`.
    struct Key {
        std::uint64_t first;
        std::uint64_t second;
    };

    bool empty() const { return size_ == 0; }
    int size() const { return size_; }
    int top() const { return heap_[0]; }
    const Key& top_key() const { return key_[heap_[0]]; }
    const Key& key(int id) const { return key_[id]; }
    bool contains(int id) const { return place_[id] != 0; }

    void push(int id, Key key) {
        key_[id] = key;
        const int at = size_++;
        heap_[at] = static_cast<std::int16_t>(id);
        place_[id] = static_cast<std::int16_t>(at + 1);
        sift_up(at);
    }

    // Takes the top away.
    void pop() { remove(heap_[0]); }

    // Gives the top a new key and moves it to its place.
    void rekey_top(Key key) {
        key_[heap_[0]] = key;
        sift_down(0);
    }

    // Takes `id` away; an id not in the heap is ignored.
    void remove(int id) {
        const int at = place_[id] - 1;
        if (at < 0) {
            return;
        }
        place_[id] = 0;
        const int last = --size_;
        if (at == last) {
            return;
        }
        heap_[at] = heap_[last];
        place_[heap_[at]] = static_cast<std::int16_t>(at + 1);
        if (at > 0 && before(heap_[at], heap_[(at - 1) / 2])) {
            sift_up(at);
        } else {
            sift_down(at);
        }
    }

    void clear() {
        for (int i = 0; i < size_; ++i) {
            place_[heap_[i]] = 0;
        }
        size_ = 0;
    }

  private:
    bool before(int a, int b) const {
        const Key& x = key_[a];
        const Key& y = key_[b];
        return x.first < y.first || (x.first == y.first && x.second < y.second);
    }

    void set(int at, int id) {
        heap_[at] = static_cast<std::int16_t>(id);
        place_[id] = static_cast<std::int16_t>(at + 1);
    }

    void sift_up(int at) {
        const int id = heap_[at];
        while (at > 0) {
            const int parent = (at - 1) / 2;
            if (!before(id, heap_[parent])) {
                break;
            }
            set(at, heap_[parent]);
            at = parent;
        }
        set(at, id);
    }

    void sift_down(int at) {
        const int id = heap_[at];
        for (;;) {
            int child = 2 * at + 1;
            if (child >= size_) {
                break;
            }
            if (child + 1 < size_ && before(heap_[child + 1], heap_[child])) {
                ++child;
            }
            if (!before(heap_[child], id)) {
                break;
            }
            set(at, heap_[child]);
            at = child;
        }
        set(at, id);
    }

    static_assert(Capacity < 32767, "places are 16-bit");
    std::int16_t heap_[Capacity] = {};
    std::int16_t place_[Capacity] = {}; // place in heap_ + 1; 0: not in the heap
    Key key_[Capacity] = {};
    int size_ = 0;
};

} // namespace sim
