// The library's fixed load messages stay as they are; ymtool says in plain
// words what each means and quotes the fixed text after it.
#pragma once

#include <string>

namespace ymtool {

// "not a YM song: unknown format tag (Unknow YM format !)"; a text without
// an explanation comes back as it is.
std::string explainLoadError(const char* libraryText);

}  // namespace ymtool
