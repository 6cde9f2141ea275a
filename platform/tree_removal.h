#pragma once

#include <string>

namespace platform {

// Deletes the folder `folder` (given without a trailing separator) with everything in it,
// depth first, stopping at the first entry that cannot be deleted. A link, whether it is
// `folder` itself or an entry met inside, is removed itself: nothing outside the tree is ever
// touched, not even when an entry is swapped for a link while the deletion runs. True when
// nothing named `folder` exists afterwards (also when it never existed).
bool RemoveFolderTree(const std::string& folder);

}  // namespace platform
