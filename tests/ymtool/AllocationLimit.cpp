// Loaded into ymtool with LD_PRELOAD by the tests: an allocation of more than
// YMTOOL_TEST_ALLOCATION_LIMIT bytes throws std::bad_alloc, as it would on a
// machine out of memory.
#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

std::size_t limit() {
    static const std::size_t bytes = [] {
        const char* text = std::getenv("YMTOOL_TEST_ALLOCATION_LIMIT");
        return text ? static_cast<std::size_t>(std::strtoull(text, nullptr, 10)) : SIZE_MAX;
    }();
    return bytes;
}

void* allocate(std::size_t size) {
    if (size > limit()) throw std::bad_alloc();
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
