#pragma once

#include <string>

namespace kvrtc {

// Names of files that come over a data channel are the other side's words: only a plain base
// name is taken, inside the receive folder and never over a file that is there.

// At most this many bytes of UTF-8 in a stored name (an extension of up to 16 characters kept).
constexpr size_t kMaxReceivedNameBytes = 128;

// The base name of what the sender wrote: the part after its last "/" or "\", without control
// characters, leading dots or spaces, and cut to kMaxReceivedNameBytes where a character ends
// (keeping a short extension). Empty when nothing of it can be used ("..", "/", "").
std::string sanitizedFileName(const std::string& name);
// An extension as the sender wrote it (without the dot): letters and digits only, at most 16;
// empty when it has others.
std::string sanitizedExtension(const std::string& extension);

// The name in the folder under which a new file is stored: the name itself when no file (nor
// link) of that name is there, otherwise "<base>_1<ext>", and "<base>_<n+1><ext>" for a base that
// ends in "_<n>" (n of the digits 1 to 9), tried until one is free. Empty when none is found.
std::string uniqueFileName(const std::string& folder, const std::string& name);

// "<folder>/<name>" when the name is a plain base name, so that the path lies inside the folder;
// empty otherwise.
std::string pathInFolder(const std::string& folder, const std::string& name);

} // namespace kvrtc
