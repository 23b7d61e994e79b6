/*
 * Counts the heap blocks one thread takes while a counter is resumed, and how many of them code of
 * this executable asked for. It replaces the global operator new and delete and, without
 * AddressSanitizer, glibc's C allocation functions; under the sanitizer a malloc hook stands in
 * for the latter. The allocating replacements judge the origin from their return address or a
 * backtrace, record it through Count and leave the allocation to the underlying allocator. The
 * thread-local t_counts is the switch: null means no counting, otherwise it points into the
 * resumed counter, which must therefore outlive the counting.
 */
#include "AllocationCounter.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <execinfo.h>
#include <new>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define COUNTER_UNDER_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
// Some compilers announce the sanitizer through this macro, others through __has_feature. Should
// both apply, the two definitions are identical, which the preprocessor accepts.
#define COUNTER_UNDER_ASAN 1
#endif
#ifndef COUNTER_UNDER_ASAN
#define COUNTER_UNDER_ASAN 0
#endif

#if COUNTER_UNDER_ASAN
#include <sanitizer/allocator_interface.h>
#else
extern "C" {
// glibc's own entry points. The replacements below must use these, since calling malloc from
// malloc would recurse without end.
void *__libc_malloc(std::size_t size);
void *__libc_calloc(std::size_t count, std::size_t size);
void *__libc_realloc(void *block, std::size_t size);
void *__libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void *block);
}
#endif

namespace {

// Touched only by the counting thread, and nothing in here allocates.
thread_local AllocationCounter::Counts *t_counts = nullptr;
// Makes the sanitizer's hook skip the malloc call inside operator new, which has already been
// counted.
thread_local bool t_inOperatorNew = false;

// Two addresses belong to the same module when dladdr reports the same load base for both. An
// address it cannot place, such as null, gives false.
bool InThisExecutable(const void *address)
{
    static Dl_info self = [] {
        Dl_info info {};
        dladdr(reinterpret_cast<const void *>(&InThisExecutable), &info);
        return info;
    }();
    Dl_info info {};
    return dladdr(address, &info) != 0 && info.dli_fbase == self.dli_fbase;
}

// Qt's containers take their blocks through these, called from inline code wherever they are used.
bool IsContainerAllocator(const void *address)
{
    Dl_info info {};
    // The name is null when no symbol matches the address.
    if (dladdr(address, &info) == 0 || !info.dli_sname)
        return false;
    constexpr char prefix[] = "_ZN10QArrayData"; // QArrayData::allocate and its relatives
    // sizeof includes the terminating null, so one is subtracted to compare the 15 characters of
    // the prefix only.
    return std::strncmp(info.dli_sname, prefix, sizeof prefix - 1) == 0;
}

// Whether the block being taken was asked for by code of this executable, looking past the
// allocator (the counter, and the sanitizer's runtime, which live in this executable too) and
// Qt's container allocation helpers to the code that used the container.
bool TracedToThisExecutable()
{
    // Sixteen frames bound the search. If the skipping uses them all up, the answer is false.
    void *frames[16];
    const int depth = backtrace(frames, 16);
    int i = 0;
    while (i < depth && InThisExecutable(frames[i]))
        ++i;
    while (i < depth && IsContainerAllocator(frames[i]))
        ++i;
    return i < depth && InThisExecutable(frames[i]);
}

// Needs t_counts to be set. Blocks of this executable are counted in both totals, so
// byThisExecutable never exceeds heapBlocks.
void Count(bool byThisExecutable)
{
    ++t_counts->heapBlocks;
    if (byThisExecutable)
        ++t_counts->byThisExecutable;
    AllocationCounter::Counted(byThisExecutable);
}

#if COUNTER_UNDER_ASAN
void OnSanitizerMalloc(const volatile void *, std::size_t)
{
    if (t_counts && !t_inOperatorNew)
        Count(TracedToThisExecutable());
}
// Frees are not counted, but the hooks are installed as a pair.
void OnSanitizerFree(const volatile void *) { }

void *RawAllocate(std::size_t size, std::size_t alignment)
{
    t_inOperatorNew = true; // counted once, by operator new
    void *block = nullptr;
    // malloc already aligns for max_align_t, so only stricter requests take the other route. Plain
    // operator new passes 0 and ends up in malloc.
    if (alignment > alignof(std::max_align_t)) {
        if (posix_memalign(&block, alignment, size) != 0)
            block = nullptr;
    } else {
        block = std::malloc(size);
    }
    t_inOperatorNew = false;
    return block;
}
#else
void CountMalloc(const void *returnAddress)
{
    // The return address is tested first because the trace skips the leading frames of this
    // executable, and with them a direct caller of malloc.
    if (t_counts && !t_inOperatorNew)
        Count(InThisExecutable(returnAddress) || TracedToThisExecutable());
}

// Goes straight to glibc, past the malloc defined below, so a block from operator new is not
// counted a second time.
void *RawAllocate(std::size_t size, std::size_t alignment)
{
    if (alignment > alignof(std::max_align_t))
        return __libc_memalign(alignment, size);
    return __libc_malloc(size);
}
#endif

void *CountedNew(std::size_t size, std::size_t alignment, const void *returnAddress)
{
    if (t_counts)
        Count(InThisExecutable(returnAddress));
    // operator new must return a non-null pointer even for size 0, while malloc(0) may return
    // null, which would look like a failure.
    return RawAllocate(size ? size : 1, alignment);
}

void *CountedNewOrThrow(std::size_t size, std::size_t alignment, const void *returnAddress)
{
    if (void *block = CountedNew(size, alignment, returnAddress))
        return block;
    throw std::bad_alloc();
}

} // namespace

// Starts counting on the calling thread only. The counts are not reset, so several resume and
// pause pairs add up.
void AllocationCounter::resume()
{
#if COUNTER_UNDER_ASAN
    static const bool hooked
        = __sanitizer_install_malloc_and_free_hooks(OnSanitizerMalloc, OnSanitizerFree) != 0;
    (void)hooked;
#endif
    // The unwinder loads itself on first use, allocating; let that happen before counting.
    void *frames[4];
    backtrace(frames, 4);
    // Fills the static inside the function now, so that its first use does not fall into the
    // counted stretch.
    InThisExecutable(nullptr);
    // Must stay last, or the preparations above would be counted.
    t_counts = &m_counts;
}

// Does nothing if another counter has been resumed since, or on a thread where this one is not
// counting.
void AllocationCounter::pause()
{
    if (t_counts == &m_counts)
        t_counts = nullptr;
}

void AllocationCounter::Counted(bool)
{
    asm volatile(""); // kept out of line for the breakpoint
}

// Has to be a macro: it must expand in the replaced function itself to give that function's
// caller. In a helper function it would give an address in this file.
#define RETURN_ADDRESS __builtin_return_address(0)

void *operator new(std::size_t size)
{
    return CountedNewOrThrow(size, 0, RETURN_ADDRESS);
}
void *operator new[](std::size_t size)
{
    return CountedNewOrThrow(size, 0, RETURN_ADDRESS);
}
void *operator new(std::size_t size, const std::nothrow_t &) noexcept
{
    return CountedNew(size, 0, RETURN_ADDRESS);
}
void *operator new[](std::size_t size, const std::nothrow_t &) noexcept
{
    return CountedNew(size, 0, RETURN_ADDRESS);
}
void *operator new(std::size_t size, std::align_val_t alignment)
{
    return CountedNewOrThrow(size, std::size_t(alignment), RETURN_ADDRESS);
}
void *operator new[](std::size_t size, std::align_val_t alignment)
{
    return CountedNewOrThrow(size, std::size_t(alignment), RETURN_ADDRESS);
}
void *operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t &) noexcept
{
    return CountedNew(size, std::size_t(alignment), RETURN_ADDRESS);
}
void *operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t &) noexcept
{
    return CountedNew(size, std::size_t(alignment), RETURN_ADDRESS);
}

// Every form of delete ends in free, which also takes blocks from the aligned allocators, so size
// and alignment can be ignored.
void operator delete(void *block) noexcept
{
    std::free(block);
}
void operator delete[](void *block) noexcept
{
    std::free(block);
}
void operator delete(void *block, std::size_t) noexcept
{
    std::free(block);
}
void operator delete[](void *block, std::size_t) noexcept
{
    std::free(block);
}
void operator delete(void *block, std::align_val_t) noexcept
{
    std::free(block);
}
void operator delete[](void *block, std::align_val_t) noexcept
{
    std::free(block);
}
void operator delete(void *block, std::size_t, std::align_val_t) noexcept
{
    std::free(block);
}
void operator delete[](void *block, std::size_t, std::align_val_t) noexcept
{
    std::free(block);
}
void operator delete(void *block, const std::nothrow_t &) noexcept
{
    std::free(block);
}
void operator delete[](void *block, const std::nothrow_t &) noexcept
{
    std::free(block);
}
void operator delete(void *block, std::align_val_t, const std::nothrow_t &) noexcept
{
    std::free(block);
}
void operator delete[](void *block, std::align_val_t, const std::nothrow_t &) noexcept
{
    std::free(block);
}

#if !COUNTER_UNDER_ASAN
extern "C" {
void *malloc(std::size_t size) noexcept
{
    CountMalloc(RETURN_ADDRESS);
    return __libc_malloc(size);
}
void *calloc(std::size_t count, std::size_t size) noexcept
{
    CountMalloc(RETURN_ADDRESS);
    return __libc_calloc(count, size);
}
void *realloc(void *block, std::size_t size) noexcept
{
    // Each call counts as one block, even if glibc resizes the old one in place.
    CountMalloc(RETURN_ADDRESS);
    return __libc_realloc(block, size);
}
// Counts nothing, but hands blocks back to the same glibc allocator they came from.
void free(void *block) noexcept
{
    __libc_free(block);
}
void *memalign(std::size_t alignment, std::size_t size) noexcept
{
    CountMalloc(RETURN_ADDRESS);
    return __libc_memalign(alignment, size);
}
void *aligned_alloc(std::size_t alignment, std::size_t size) noexcept
{
    CountMalloc(RETURN_ADDRESS);
    return __libc_memalign(alignment, size);
}
int posix_memalign(void **block, std::size_t alignment, std::size_t size) noexcept
{
    CountMalloc(RETURN_ADDRESS);
    *block = __libc_memalign(alignment, size);
    // posix_memalign reports failure through its result, not as a null return value.
    return *block ? 0 : ENOMEM;
}
}
#endif
