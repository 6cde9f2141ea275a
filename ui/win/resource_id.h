#pragma once

#include <windows.h>

namespace win {

// A numeric resource identifier in the form the wide resource functions take
// (MAKEINTRESOURCEW).
inline LPCWSTR ResourceId(UINT id) {
  return reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(id)));
}

}  // namespace win
