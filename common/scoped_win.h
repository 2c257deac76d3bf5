// Owners for Win32 and COM resources, one alias per kind, each with its own notion of "none".
// Header-only, shared by the program, the libraries and the stand-ins.
#pragma once
#include <windows.h>
#include <objbase.h>
#include <utility>

namespace scoped {

template <typename T, T Invalid, typename Closer>
class Handle {
public:
  Handle() noexcept = default;
  explicit Handle(T value) noexcept : value_(value) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  Handle(Handle&& other) noexcept : value_(std::exchange(other.value_, Invalid)) {}
  Handle& operator=(Handle&& other) noexcept {
    if (this != &other) reset(std::exchange(other.value_, Invalid));
    return *this;
  }
  ~Handle() { reset(); }

  T get() const noexcept { return value_; }
  explicit operator bool() const noexcept { return value_ != Invalid; }
  T* put() noexcept { reset(); return &value_; }
  T release() noexcept { return std::exchange(value_, Invalid); }
  void reset(T value = Invalid) noexcept {
    if (value_ != Invalid) Closer{}(value_);
    value_ = value;
  }

private:
  T value_ = Invalid;
};

struct CloseHandleFn { void operator()(HANDLE h) const noexcept { ::CloseHandle(h); } };
struct RegCloseKeyFn { void operator()(HKEY k) const noexcept { ::RegCloseKey(k); } };
struct FreeLibraryFn { void operator()(HMODULE m) const noexcept { ::FreeLibrary(m); } };
struct DestroyMenuFn { void operator()(HMENU m) const noexcept { ::DestroyMenu(m); } };
struct DestroyWindowFn { void operator()(HWND w) const noexcept { ::DestroyWindow(w); } };
struct FindCloseFn { void operator()(HANDLE h) const noexcept { ::FindClose(h); } };
struct CoTaskMemFreeFn { void operator()(void* p) const noexcept { ::CoTaskMemFree(p); } };

// Two conventions for "no handle" exist among Win32 calls; the alias says which one applies.
using FileHandle = Handle<HANDLE, INVALID_HANDLE_VALUE, CloseHandleFn>;
using KernelHandle = Handle<HANDLE, nullptr, CloseHandleFn>;
using FindHandle = Handle<HANDLE, INVALID_HANDLE_VALUE, FindCloseFn>;
using RegKey = Handle<HKEY, nullptr, RegCloseKeyFn>;
using Module = Handle<HMODULE, nullptr, FreeLibraryFn>;
using Menu = Handle<HMENU, nullptr, DestroyMenuFn>;
using Window = Handle<HWND, nullptr, DestroyWindowFn>;

// A COM interface pointer that releases what it holds.
template <typename I>
class ComPtr {
public:
  ComPtr() noexcept = default;
  ComPtr(const ComPtr& o) noexcept : p_(o.p_) { if (p_) p_->AddRef(); }
  ComPtr(ComPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  ComPtr& operator=(ComPtr o) noexcept { std::swap(p_, o.p_); return *this; }
  ~ComPtr() { reset(); }
  static ComPtr adopt(I* p) noexcept { ComPtr c; c.p_ = p; return c; }

  I* get() const noexcept { return p_; }
  I* operator->() const noexcept { return p_; }
  explicit operator bool() const noexcept { return p_ != nullptr; }
  I** put() noexcept { reset(); return &p_; }
  void** put_void() noexcept { return reinterpret_cast<void**>(put()); }
  I* detach() noexcept { return std::exchange(p_, nullptr); }
  void reset() noexcept { if (p_) std::exchange(p_, nullptr)->Release(); }

private:
  I* p_ = nullptr;
};

// Uninitialises COM only when this guard's own initialisation succeeded: a failed
// CoInitializeEx (another apartment model already set) must not be balanced.
class ComInit {
public:
  explicit ComInit(DWORD model = COINIT_APARTMENTTHREADED) noexcept
      : hr_(::CoInitializeEx(nullptr, model)) {}
  ComInit(const ComInit&) = delete;
  ComInit& operator=(const ComInit&) = delete;
  ~ComInit() { if (SUCCEEDED(hr_)) ::CoUninitialize(); }
  bool ok() const noexcept { return SUCCEEDED(hr_) || hr_ == RPC_E_CHANGED_MODE; }

private:
  HRESULT hr_;
};

}  // namespace scoped
