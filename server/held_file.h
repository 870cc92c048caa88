#pragma once
// Request bodies and uploads the server keeps on disk instead of in memory: a
// private folder, the files in it, and a read-only view of one.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace brenvo::server {

// A file operation that failed, with its errno.
class FileError : public std::runtime_error {
 public:
  FileError(const std::string& what, int error) : std::runtime_error(what), error_(error) {}
  int error() const { return error_; }

 private:
  int error_;
};

// Whether an errno means that the disk is full for the server: the disk itself
// (ENOSPC), the user's quota (EDQUOT), or the file-size limit the server was
// started under (EFBIG; SIGXFSZ is ignored, so such a write fails instead).
bool NoSpaceLeft(int error);

// A file of the upload folder, readable and writable by the owner only (0600).
// It is removed when the object goes, unless Release() was called.
class HeldFile {
 public:
  HeldFile() = default;
  ~HeldFile();
  HeldFile(HeldFile&& other) noexcept;
  HeldFile& operator=(HeldFile&& other) noexcept;
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;

  // A new empty file in folder, open for writing. Throws FileError.
  static HeldFile Create(const std::string& folder);

  explicit operator bool() const { return !path_.empty(); }
  const std::string& path() const { return path_; }
  uint64_t size() const { return size_; }
  // Open for reading and writing until Close(); -1 after.
  int fd() const { return fd_; }
  // Appends bytes while the file is open; false on a write error, whose errno
  // write_error() then tells.
  bool Write(std::string_view bytes);
  int write_error() const { return write_error_; }
  // Ends writing (the contents stay).
  void Close();

  // For tests: from now on the held files of this process may grow by `bytes` in
  // all, after which a write fails as on a full disk (ENOSPC); a negative value
  // lifts the limit.
  static void LimitSpaceForTests(int64_t bytes);

 private:
  void Drop();
  std::string path_;
  int fd_ = -1;
  uint64_t size_ = 0;
  int write_error_ = 0;
};

// The bytes of a file, mapped read-only while the object lives.
class MappedFile {
 public:
  explicit MappedFile(const std::string& path);  // throws FileError
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  std::string_view bytes() const { return {static_cast<const char*>(data_), size_}; }

 private:
  void* data_ = nullptr;
  size_t size_ = 0;
};

// The folder that holds the files: "<db_file>.uploads" beside a database file,
// or a fresh folder under the temporary folder for a database in memory (""
// or ":memory:", InMemory in db.h). db_file is the database file's name with
// symbolic links resolved (ResolvedDatabasePath in db.h), the one its lock file
// is named after, so that a server started through a symbolic link to the file
// finds the folder. It is made readable by the owner only (0700) and emptied of
// the files a stopped server left; it is removed with the object once its files
// have gone.
class UploadFolder {
 public:
  explicit UploadFolder(const std::string& db_file);  // throws FileError
  ~UploadFolder();
  UploadFolder(const UploadFolder&) = delete;
  UploadFolder& operator=(const UploadFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace brenvo::server
