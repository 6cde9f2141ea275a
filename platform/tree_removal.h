#pragma once

#include <string>

namespace platform {

// Deletes the folder `folder` (given without a trailing separator) with everything in it,
// depth first, stopping at the first entry that cannot be deleted. A link, whether it is
// `folder` itself or an entry met inside, is removed itself: nothing outside the tree is ever
// touched, not even when an entry is swapped for a link while the deletion runs. True when
// nothing named `folder` exists afterwards (also when it never existed). On POSIX a `folder`
// whose last component is "." or ".." names its folder through another entry, perhaps a
// link, and is left alone; Windows reads such components away before it meets any link.
bool RemoveFolderTree(const std::string& folder);

}  // namespace platform
