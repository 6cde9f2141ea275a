#include "package/build_stamp.h"

// A reproducible build passes the stamp from SOURCE_DATE_EPOCH (see CMakeLists.txt);
// otherwise the compiler's own date and time of this translation unit are the stamp.
#if !defined(TARNWICK_BUILD_DATE) || !defined(TARNWICK_BUILD_TIME)
#define TARNWICK_BUILD_DATE __DATE__
#define TARNWICK_BUILD_TIME __TIME__
#endif

namespace package {

BuildStampText BuildStamp() { return {TARNWICK_BUILD_DATE, TARNWICK_BUILD_TIME}; }

}  // namespace package
