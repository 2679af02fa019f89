#pragma once
// Output files that are never seen half written: the bytes go to a temporary file in the same
// folder, which replaces the file under the final name only once every byte is written,
// flushed to the disk and closed without error. A failure leaves whatever stood under the
// name untouched, removes the temporary file, and gives the system's reason for the failing
// call (errno taken there, not later).
#include <string>
#include <string_view>

// Writes bytes to the file at path. A symbolic link is followed, and the file it names is
// replaced with the mode it had. A path that names an existing device or pipe (/dev/null,
// /dev/stdout) is written in place, as there is no file to replace. On failure returns false
// and sets *reason.
bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string* reason);
