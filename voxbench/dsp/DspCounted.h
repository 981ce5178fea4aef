#pragma once
#include <cstdint>
#include <utility>

namespace voxdsp {

// Reference count shared by every object of the library. A new object has count 0; whoever
// keeps a pointer adds 1; the release that brings it back to 0 destroys it.
class DspCounted {
 public:
  DspCounted() = default;
  DspCounted(const DspCounted&) = delete;
  DspCounted& operator=(const DspCounted&) = delete;

  int32_t RefCount() const { return m_refs; }
  void AddRef() { ++m_refs; }

 protected:
  virtual ~DspCounted() = default;
  // Frees the object's own data before it is deleted.
  virtual void Destroy() {}

 private:
  template <class T>
  friend void DspRelease(T*& object);
  int32_t m_refs = 0;
};

// Drops one reference and always clears the releaser's pointer.
template <class T>
void DspRelease(T*& object) {
  if (!object) return;
  DspCounted* counted = object;
  object = nullptr;
  if (--counted->m_refs <= 0) {
    counted->Destroy();
    delete counted;
  }
}

// Holds one reference for its lifetime.
template <class T>
class DspRef {
 public:
  DspRef() = default;
  explicit DspRef(T* object) : m_object(object) {
    if (m_object) m_object->AddRef();
  }
  DspRef(const DspRef& other) : DspRef(other.m_object) {}
  DspRef(DspRef&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
  DspRef& operator=(DspRef other) noexcept {
    std::swap(m_object, other.m_object);
    return *this;
  }
  ~DspRef() { DspRelease(m_object); }

  void Reset(T* object = nullptr) { *this = DspRef(object); }
  T* Get() const { return m_object; }
  T* operator->() const { return m_object; }
  T& operator*() const { return *m_object; }
  explicit operator bool() const { return m_object != nullptr; }

 private:
  T* m_object = nullptr;
};

}  // namespace voxdsp
