#pragma once

// One reference to a COM object, released when the owner goes.

#include <utility>

#include "viewer/win32/SystemHeaders.h"

namespace viewer::win32 {

template <typename Interface>
class ComPtr {
 public:
  ComPtr() = default;
  ~ComPtr() { Reset(); }
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;

  Interface* Get() const noexcept { return object_; }
  Interface* operator->() const noexcept { return object_; }

  // Where a call that makes an object puts it; whatever was held goes first.
  Interface** Receive() noexcept {
    Reset();
    return &object_;
  }
  // The same, as the untyped pointer CoCreateInstance and QueryInterface take.
  void** ReceiveVoid() noexcept { return reinterpret_cast<void**>(Receive()); }

  void Reset() noexcept {
    if (object_ != nullptr) std::exchange(object_, nullptr)->Release();
  }

 private:
  Interface* object_ = nullptr;
};

// COM on this thread, as the dialogs and the image codecs need it, for as
// long as the object lives.
class ComApartment {
 public:
  ComApartment() noexcept : initialized_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
  ~ComApartment() {
    if (initialized_) CoUninitialize();
  }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;

 private:
  bool initialized_;
};

}  // namespace viewer::win32
