// Writing a whole file so that readers see either the old file or the complete new one.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace kv {

// Writes `bytes` to a new temporary file in the target's folder, flushes it to disk and renames
// it over `path`; a replaced file's POSIX permission bits carry over, a new file gets 0666 less the
// umask. On any failure (no such folder, no permission, a target without any write permission
// bit, even for root, or on Windows the read-only attribute; a full disk) the temporary file is removed, an
// existing file under `path` is left as it was, and "ファイル %s を作成できません" is raised with `path`.
// Tells the file-written listener on success.
void WriteFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes);

} // namespace kv
