// Fails when a process call allocates: the global allocation functions count while armed.
#include "shell/AutoComp.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

namespace {
// Both counters are constant-initialised, so they are ready even if another file's static objects
// allocate before main.
std::atomic<bool> armed{false};
std::atomic<int> allocations{0};

void* countedAllocation(std::size_t size)
{
    if (armed.load())
        allocations.fetch_add(1);
    // malloc, because using new here would call this function again. A size of 0 becomes 1, since
    // malloc(0) may return null while operator new must not.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

VstIntPtr host(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    return opcode == audioMasterVersion ? 2400 : 0;
}
}  // namespace

void* operator new(std::size_t size) { return countedAllocation(size); }
void* operator new[](std::size_t size) { return countedAllocation(size); }
// The nothrow forms too: memory from any form is released by the replacements below.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    // bad_alloc must not leave a noexcept function, which would end the program, so it becomes the
    // null result that nothrow callers expect.
    try {
        return countedAllocation(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

TEST(AutoCompProcess, AllocatesNothing)
{
    AutoComp effect(&host);
    effect.setSampleRate(48000.0f);
    effect.resume();
    // The buffers are built before arming, so their own allocations are not counted.
    std::vector<float> l(4096, 0.3f), r(4096, -0.2f);
    std::vector<double> dl(4096, 0.3), dr(4096, -0.2);
    float* f[2] = {l.data(), r.data()};
    double* d[2] = {dl.data(), dr.data()};
    for (float mode : {1.0f, 0.5f, 0.0f}) {
        effect.setParameter(kProcess, mode);
        // From here to the disarming line, setParameter is under the same ban as the process
        // calls. The EXPECT comes after disarming, because the test library may allocate.
        armed = true;
        for (VstInt32 frames : {4096, 512, 64, 1, 0}) {
            effect.processReplacing(f, f, frames);
            effect.processDoubleReplacing(d, d, frames);
            effect.setParameter(kCompression, 0.9f);  // changes mid-run
        }
        armed = false;
    }
    EXPECT_EQ(allocations.load(), 0);
}
