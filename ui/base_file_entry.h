#pragma once
// The window's own test of a path before the file analysis opens it. Opening a named pipe for
// reading waits for a writer, and a character device or socket may never answer, which would
// freeze the window; such a path is refused before it is opened.
#include <string>

// Why path is not opened, as the reason under "This file could not be opened"; empty for a
// regular file, a block device, a folder and a path that does not exist, which the analysis
// takes or refuses itself. Looking at the path does not open it.
std::string NotOpenedReason(const std::string& path);
