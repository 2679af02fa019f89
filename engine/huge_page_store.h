#pragma once
// Memory for a large store that threads make side by side as they first write it: in pages of
// 2 MiB where the system gives them, so that a first write makes one page where it would make
// 512, each of which takes the process's memory-map lock that every other fault and mapping
// waits for. Neither cleared nor touched here.
#include <cstddef>

class HugePageStore {
 public:
  // At least bytes; throws std::bad_alloc when there is not so much memory.
  explicit HugePageStore(size_t bytes);
  ~HugePageStore();
  HugePageStore(const HugePageStore&) = delete;
  HugePageStore& operator=(const HugePageStore&) = delete;

  template <class T>
  T* As() const {
    return static_cast<T*>(m_start);
  }

 private:
  size_t m_bytes;
  void* m_start;
};
