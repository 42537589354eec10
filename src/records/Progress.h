#pragma once

#include <atomic>
#include <memory>

namespace kelvaro {

// How far a long backup operation has come, in thousandths, written by the worker thread that
// does the work and read by the screen (which polls it): an export or import of a large shop
// takes seconds, and a bar that moves says the program has not hung.
struct Progress {
    std::atomic<int> permille{0};

    void set(double fraction) {
        const int value = int(fraction * 1000.0);
        permille.store(value < 0 ? 0 : (value > 1000 ? 1000 : value), std::memory_order_relaxed);
    }
    double fraction() const { return permille.load(std::memory_order_relaxed) / 1000.0; }
};

using ProgressPtr = std::shared_ptr<Progress>;

} // namespace kelvaro
