#include "platform/process/heap_retention.hpp"

#include <gtest/gtest.h>
#include <malloc.h>

#include <barrier>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

// A sanitizer's allocator takes glibc's place and its limits; nothing here then reaches them.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VELMO_GLIBC_MALLOC 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define VELMO_GLIBC_MALLOC 0
#endif
#endif
#ifndef VELMO_GLIBC_MALLOC
#define VELMO_GLIBC_MALLOC 1
#endif

namespace velmo {
namespace {

// The arenas glibc has made in this process so far, as malloc_info lists them.
int arenaCount() {
    char* text = nullptr;
    size_t size = 0;
    FILE* stream = open_memstream(&text, &size);
    malloc_info(0, stream);
    std::fclose(stream);
    int count = 0;
    for (const char* at = text; (at = std::strstr(at, "<heap nr=")) != nullptr; ++at) ++count;
    std::free(text);
    return count;
}

// Each case runs in a process of its own (the death test's re-run of this program), since the
// limits are the whole process's and an arena, once made, stays: exits 0 when the limit held.
class HeapRetention : public testing::Test {
protected:
    void SetUp() override {
        if (!VELMO_GLIBC_MALLOC) GTEST_SKIP() << "a sanitizer's allocator is in use";
        GTEST_FLAG_SET(death_test_style, "threadsafe");
    }
};

TEST_F(HeapRetention, ThreadsAllocatingAtOnceShareAFewArenas) {
    EXPECT_EXIT(
        {
            limitHeapRetention();
            constexpr int kThreads = 12;
            std::barrier allHolding(kThreads + 1);
            std::vector<std::thread> threads;
            for (int i = 0; i < kThreads; ++i) {
                threads.emplace_back([&allHolding] {
                    std::string held(4096, 'x');
                    allHolding.arrive_and_wait();
                    allHolding.arrive_and_wait();
                });
            }
            allHolding.arrive_and_wait();
            const int arenas = arenaCount();
            allHolding.arrive_and_wait();
            for (std::thread& thread : threads) thread.join();
            std::fprintf(stderr, "arenas: %d\n", arenas);
            std::_Exit(arenas <= 4 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// A picture's worth of memory, freed and asked for again, is mapped on its own both times, so
// freeing it hands it back to the system rather than leaving it in an arena.
TEST_F(HeapRetention, ALargeBlockAfterAFreedOneIsStillMappedApart) {
    EXPECT_EXIT(
        {
            limitHeapRetention();
            constexpr std::size_t kPicture = 2 * 1024 * 1024;
            void* volatile first = std::malloc(kPicture);
            std::memset(first, 1, kPicture);
            std::free(first);
            const std::size_t mappedBefore = mallinfo2().hblkhd;
            void* volatile second = std::malloc(kPicture);
            std::memset(second, 2, kPicture);
            const std::size_t mappedDuring = mallinfo2().hblkhd;
            std::free(second);
            std::fprintf(stderr, "mapped apart: %zu\n", mappedDuring - mappedBefore);
            std::_Exit(mappedDuring - mappedBefore >= kPicture ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace velmo
