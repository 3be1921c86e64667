// The temporary file of a save in progress, kept from outliving the process: should the process
// be ended during the save (SIGTERM, SIGINT or SIGHUP on POSIX; the console closing, the user
// logging off or the system shutting down on Windows), the file is removed on the way out, and an
// earlier output under the target's name stays as it was. A process killed outright leaves its
// file behind; the next save in that folder removes the files of processes that no longer run.
#pragma once

#include <string>

namespace kv {

// The name every temporary file of a save has: ".kelvane-PID-N.tmp" in the target's folder.
std::string TemporaryFileName(const std::string& folder, unsigned long processId, unsigned counter);

// This process's id, as the names hold it.
unsigned long CurrentProcessId();

// From now on `path` is removed if the process is ended; until EndTemporaryFile.
void BeginTemporaryFile(const std::string& path);
// The temporary file is gone (renamed over the target, or removed).
void EndTemporaryFile();
// Removes the temporary file of a save in progress, now: the session is ending.
void RemovePendingTemporaryFile();

// Removes the temporary files in `folder` (empty: the current folder) of processes that no longer
// run; those of running ones, this one included, are left alone.
void RemoveStaleTemporaryFiles(const std::string& folder);

} // namespace kv
