// The image-file registry: bitmap files named to the loader by a small integer. The ids share
// one number space with the program's bitmap resources, which are tried first.
#pragma once

#include <string>

// The id of a name, registering it when new: the file is found through the file manager and
// its path stored (an empty path when the file is nowhere).
int RegisterImageFile(const std::string& strName);
// The registered path of an id; for an unknown id an empty string when bEmptyIfUnknown is
// set, else "Internal ID %d".
std::string GetImageFileName(int nID, int bEmptyIfUnknown);
