#pragma once

#include <cstddef>

// Counts the heap blocks taken on the thread that runs it while it is running, by anyone (Qt
// allocates most of its data with malloc), and among them those that code of this executable
// asked for: the layer, the form and the test, as opposed to the Qt libraries they call.
//
// The global operator new is replaced here and forwards to malloc; its caller tells whose block
// it is. Blocks taken with malloc itself are counted through AddressSanitizer's allocator hooks
// under AddressSanitizer, and elsewhere by malloc and its relatives interposed in front of the C
// library's; the stack tells whose they are, seen through Qt's container allocation helpers,
// which inline code of this executable calls.
//
// To see where a block comes from, break on AllocationCounter::Counted.
class AllocationCounter {
public:
    struct Counts {
        std::size_t heapBlocks = 0;
        std::size_t byThisExecutable = 0;
    };

    AllocationCounter() = default;
    AllocationCounter(const AllocationCounter &) = delete;
    AllocationCounter &operator=(const AllocationCounter &) = delete;
    ~AllocationCounter() { pause(); }

    void resume();
    void pause();
    // Since construction, over the stretches between resume() and pause().
    Counts counts() const { return m_counts; }

    // Called once per counted block.
    static void Counted(bool byThisExecutable);

private:
    Counts m_counts;
};
