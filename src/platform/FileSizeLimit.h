#pragma once

namespace platform {

// Past the process's file-size limit a write then fails (EFBIG), which the
// writer reports and which halts the run, instead of SIGXFSZ ending the
// program with the file's last block half written. Nothing on Windows,
// which has no such limit.
void FailWritesPastFileSizeLimit() noexcept;

}  // namespace platform
