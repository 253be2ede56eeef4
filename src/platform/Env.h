#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace platform {

// The program's one way to the operating system's files: the log file, a
// file read from its start, logconvert's result file, the folder entry
// behind a file, what a name leads to, and the standard streams. Each program's main takes the system's (DefaultEnv) and
// hands it down to whoever opens files; tests hand down one that fails a
// write, refuses a sync or cuts the power (tests/support/FaultEnv.h).
// posix/EnvPosix.cpp and win32/EnvWin32.cpp implement it over the system
// calls. Every failure throws FileError.

// Which file a path leads to: the volume (device) it is on and its number
// there. A file renamed over the path, or deleted and made anew, has
// another identity; one truncated or rewritten in place keeps its own.
struct FileIdentity {
  std::uint64_t Volume = 0;
  std::uint64_t Index = 0;

  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

enum class FileKind { Missing, Disk, Directory, Other };

// When a file's bytes were last written (Modified) and when anything of it
// last changed (Changed: its bytes, size, links or attributes), in
// nanoseconds since 1970 to the system's precision; 0 where the system
// cannot say. A rewrite in place keeps the identity and may keep the size,
// but moves both; only comparing them is meaningful, never reading them as
// clock times (another machine's clock may have set them).
struct FileTimes {
  std::int64_t Modified = 0;
  std::int64_t Changed = 0;

  friend bool operator==(const FileTimes&, const FileTimes&) = default;
};

// What a name or an open file leads to, symbolic links followed. Disk: a
// regular file; Other: a device, FIFO or socket (NUL, a console or a pipe
// on Windows).
struct FileFacts {
  FileKind Kind = FileKind::Missing;
  // Why a Missing one could not be looked at: the system's error code.
  std::uint32_t Error = 0;
  FileIdentity Identity;
  FileTimes Times;

  bool IsSameFile(const FileFacts& other) const noexcept {
    return Kind != FileKind::Missing && other.Kind != FileKind::Missing && Identity == other.Identity;
  }
};

FileFacts FactsOf(const std::string& path);

// The identity of the file at `path` now, or nothing when no file is there.
// Throws FileError ("Cannot look up \"<path>\": <reason>.") when the path
// cannot be looked up for another reason.
std::optional<FileIdentity> IdentityAt(const std::string& path);

// Whether the name itself is taken, by anything: a dangling symbolic link too.
bool NameTaken(const std::string& path);

// `name` made absolute against the current directory (no normalisation),
// as a message names a file.
std::string FullPath(const std::string& name);

// `path` from the root, as the system resolves it against the current
// folder now (on Windows also "." and "..", and a drive's own folder for
// "C:name"); `path` itself when the system cannot say. For a file read
// again later, whatever the current folder is by then. UTF-8 on Windows,
// the system's bytes elsewhere.
std::string AbsolutePathName(const std::string& path);

// The system's code for "a file of that name exists".
std::uint32_t FileExistsCode() noexcept;

// The last component of a path: what follows the last separator of the
// system ('/'; on Windows either slash, or a drive's colon).
std::string_view FileNamePart(std::string_view path);

// Past the process's file-size limit a write then fails (EFBIG), which the
// writer reports and which halts the run, instead of SIGXFSZ ending the
// program with the file's last block half written. Nothing on Windows,
// which has no such limit.
void FailWritesPastFileSizeLimit() noexcept;

// Standard output and error, logconvert's output when it is given "-" and
// its messages, used straight through the system's handles; Windows' are
// binary: no line end is translated.

// Writes all of `bytes` to standard output. Throws FileError (Write, named
// "standard output").
void WriteStandardOutput(std::span<const std::uint8_t> bytes);

// A message on standard error, best effort (readable on a console whatever
// its code page).
void WriteStandardError(std::string_view text);

bool StandardOutputIsTerminal();
bool StandardErrorIsTerminal();

// What standard output leads to; Missing when that cannot be told.
FileFacts StandardOutputFacts();

// The C library's stdout passes bytes through as they are: Windows' text
// mode would turn each LF of a CR LF line end into CR LF again. Nothing to
// do on POSIX.
void MakeStandardOutputBinary();

// The log file, being appended to. One owner; Append, StartWriteback and
// Close belong to the owner's thread, Sync may run on another thread beside
// them (the writer's sync thread). Destroyed unclosed, it closes
// best-effort.
class WritableFile {
 public:
  virtual ~WritableFile() = default;

  // The full path the file was created under.
  virtual const std::string& Path() const noexcept = 0;

  // Appends all of `bytes` at the file's end as it is now: after another
  // program has cut the file short they follow what it left, so the file
  // stays short (and Size tells it) instead of growing back behind a hole.
  // Throws FileError ("Error <code> writing <path>: <reason>."); the file is
  // then cut back to where this append began, so it never ends in part of a
  // block.
  virtual void Append(std::span<const std::uint8_t> bytes) = 0;

  // Asks the system to start writing bytes [offset, offset + length) to the
  // disk now and returns without waiting for them, so that a later Sync has
  // little left to do (Linux; Windows' lazy writer starts on its own within
  // a second). A hint: failures are left to Sync to report.
  virtual void StartWriteback(std::uint64_t offset, std::uint64_t length) noexcept = 0;

  // Returns once every byte appended before the call, and the file size
  // that holds them, is on the disk. Throws FileError ("Error <code>
  // syncing <path>: <reason>."): what was appended may then be lost.
  virtual void Sync() = 0;

  // Whether the file has lost its name (deleted, or its folder removed):
  // what it holds can no longer be found.
  virtual bool Deleted() const = 0;

  // The open file's size now: less than all that was appended once another
  // program has cut it short (`: > FILE`). Windows lets no other program
  // write the file, so there it is never cut. Throws FileError ("Error
  // <code> reading <path>: <reason>.").
  virtual std::uint64_t Size() const = 0;

  // Closes the file; throws FileError ("Error <code> closing <path>:
  // <reason>.") when the system reports a failure.
  virtual void Close() = 0;
};

// A file read from its start, as logconvert reads its input. One owner.
class ReadableFile {
 public:
  virtual ~ReadableFile() = default;
  // The full path the file was opened under.
  virtual const std::string& Path() const noexcept = 0;
  // Reads up to `into.size()` bytes; returns how many, 0 at the end of the
  // file.
  virtual std::size_t Read(std::span<std::uint8_t> into) = 0;
  // The file's size now.
  virtual std::uint64_t Size() const = 0;
  // What the open file is (its kind and identity), whatever its path leads
  // to now, so that a reader can tell another file put in its place.
  virtual FileFacts Facts() const = 0;
};

// A recording read in blocks at any offset, as the viewer and every reader
// of recordings read one, while others may go on writing it, cutting it
// short, renaming or deleting it. Reads go straight to the system (pread,
// ReadFile at an OVERLAPPED offset): nothing is mapped, so a file cut short
// beneath its reader only reads short, and a file of any size opens in a
// 32-bit process. ReadAt may run on several threads at once; the rest
// belongs to the owner.
class RandomAccessFile {
 public:
  virtual ~RandomAccessFile() = default;
  // The path the file was opened under, as given.
  virtual const std::string& Path() const noexcept = 0;
  // Reads up to `into.size()` bytes from `offset`; returns how many came:
  // fewer at the file's end, and fewer on a read error, which a reader
  // takes as it takes a file cut short.
  virtual std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> into) const noexcept = 0;
  // What ReadAtUncached's offsets must be multiples of.
  static constexpr std::size_t kUncachedAlignment = 4096;
  // As ReadAt, but past the system's page cache where it can (Linux:
  // O_DIRECT on a second open of the same file): a few blocks read here and
  // there this way leave no cached pages behind, which on Linux, met by a
  // later pass through the file in order, cut that pass's read-ahead short
  // (docs/performance.md). `offset` a multiple of kUncachedAlignment.
  // Returns 0 where it cannot (Windows here, tmpfs, an error); the caller
  // then reads through the cache.
  virtual std::size_t ReadAtUncached(std::uint64_t offset, std::span<std::uint8_t> into) const noexcept = 0;
  // The open file's size now. Throws FileError ("Cannot look up \"<path>\":
  // <reason>.").
  virtual std::uint64_t Size() const = 0;
  // The open file's identity, whatever its path leads to now.
  virtual const FileIdentity& Identity() const noexcept = 0;
  // The open file's times now. Throws FileError ("Cannot look up
  // \"<path>\": <reason>.").
  virtual FileTimes Times() const = 0;
  // Whether another open of the file holds it as the logger holds its log
  // file until the run ends (Linux: an exclusive lock; Windows: an open
  // that shares no writing), so that its writer may be in the middle of a
  // write. False when none does, and where the system cannot tell (a file
  // system without locks). Nothing is held once it returns.
  virtual bool HeldByWriter() const noexcept { return false; }
};

// logconvert's result file, which takes its name only once it is complete.
// A disk file (or a name not yet taken) gets the bytes in a temporary file
// beside it, ".<name>.<random>", which takes the name only in Commit(), so
// the name never holds a partial result. Destroying it uncommitted, or an
// interrupt meanwhile (SIGINT, SIGTERM, SIGHUP; Ctrl+C or Ctrl+Break on
// Windows), removes the temporary file. One at a time per process.
//
// An existing output that is not a disk file (a device, a FIFO; NUL on
// Windows) is written in place, as a shell's redirection would: renaming
// over it would put a plain file where the device was. Symbolic links are
// followed: the file they lead to is the one replaced, and the links stay.
//
// Failures throw FileError with Path() the name as given and Failure()
// what failed: Open (an existing device), Socket, Changed (a disk file put
// there while it was opened), CreateTemporary, Create, Write, Replace, and
// NameTaken when Commit() without `replace` finds the name taken.
class OutputFile {
 public:
  virtual ~OutputFile() = default;
  // The name as given.
  virtual const std::string& Path() const noexcept = 0;
  virtual void Write(std::span<const std::uint8_t> bytes) = 0;
  // Whether WriteAt can be used: a disk file, written to its temporary file;
  // not a device or FIFO written in place (a form whose header is patched
  // at the end refuses those).
  virtual bool Seekable() const noexcept = 0;
  // Writes `bytes` at `offset` from the file's start, over what is there
  // (a header patched once the sizes are known); Write still appends after
  // the end. Seekable files only (std::logic_error otherwise).
  virtual void WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) = 0;
  // The file the bytes go to until Commit, for a library that writes a
  // file by its name (it must be done with it before Commit); empty in
  // place.
  virtual std::string WorkingPath() const = 0;
  // A disk file: flushes the data to disk and moves the file to its name.
  // In place: closes it. The temporary file is still removed on destruction
  // after a failure.
  virtual void Commit() = 0;
};

// The files a program creates and reads. Thread-safe; whoever is handed one
// keeps it alive while any file it made is open.
class Env {
 public:
  virtual ~Env() = default;

  // Creates `name` (relative to the current directory or absolute) only if
  // no file of that name exists, for appending, and holds an exclusive
  // advisory lock on it until closed, so cooperating programs can see it is
  // being written; readers are never blocked (Windows: no other writer, and
  // no deletion while it is open). Where the file system has no locks the
  // file is returned unlocked. Returns null when the name is taken; throws
  // FileError ("Cannot create file \"<path>\". <reason>") otherwise, a lock
  // someone else took first included.
  virtual std::unique_ptr<WritableFile> CreateNew(const std::string& name) = 0;

  // The kind of file system `path` is on ("tmpfs", "ramfs") when it keeps
  // its files in memory only, so that a power cut or a restart takes them
  // whole; empty when it keeps them on a disk or cannot tell (always on
  // Windows).
  virtual std::string_view MemoryFileSystemOf(const std::string& path) = 0;

  // Makes the entry of the file `path` in its folder durable, so that the
  // file's name survives a power cut as well as its data (fsync of the
  // folder on Linux; nothing on Windows, where NTFS journals the entry with
  // the file's creation). Throws FileError ("Error <code> syncing <folder>:
  // <reason>.").
  virtual void SyncFolderOf(const std::string& path) = 0;

  // Opens an existing file for reading. Throws FileError (FileFailure::Open
  // with the name as given).
  virtual std::unique_ptr<ReadableFile> OpenRead(const std::string& name) = 0;

  // Opens an existing regular file to read at any offset, shared for
  // reading, writing and deleting: the logger may go on writing it, and it
  // may be renamed or deleted while read. Throws FileError ("Cannot open
  // \"<path>\": <reason>." or "\"<path>\" is not a regular file.").
  virtual std::unique_ptr<RandomAccessFile> OpenRandomAccess(const std::string& name) = 0;

  // Starts a result file at `path`. With `replace`, Commit() replaces a disk
  // file there; otherwise it fails if the name is taken by then. Opening a
  // FIFO waits for a reader.
  virtual std::unique_ptr<OutputFile> CreateOutput(const std::string& path, bool replace) = 0;
};

// The operating system's files. Lives as long as the program.
Env& DefaultEnv();

}  // namespace platform
