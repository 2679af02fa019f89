#include "huge_page_store.h"

#include <sys/mman.h>

#include <algorithm>
#include <new>

namespace {

constexpr size_t HugePage = size_t{2} << 20;
constexpr std::align_val_t HugePageAlignment{HugePage};

}  // namespace

// Whole pages on page boundaries: the system backs only those with large pages.
HugePageStore::HugePageStore(size_t bytes)
    : m_bytes((std::max<size_t>(bytes, 1) + HugePage - 1) / HugePage * HugePage),
      m_start(::operator new(m_bytes, HugePageAlignment)) {
  // Only a request: without large pages the store works the same in small ones.
  ::madvise(m_start, m_bytes, MADV_HUGEPAGE);
}

HugePageStore::~HugePageStore() { ::operator delete(m_start, HugePageAlignment); }
