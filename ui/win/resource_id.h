#pragma once

#include <windows.h>

namespace win {

// A numeric resource identifier in the form the resource functions take (MAKEINTRESOURCE).
inline LPCSTR ResourceId(UINT id) {
  return reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(id)));
}

}  // namespace win
