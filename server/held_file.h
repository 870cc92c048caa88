#pragma once
// Request bodies and uploads the server keeps on disk instead of in memory: a
// private folder, the files in it, and a read-only view of one.

#include <cstdint>
#include <string>
#include <string_view>

namespace brenvo::server {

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

  // A new empty file in folder, open for writing. Throws std::runtime_error.
  static HeldFile Create(const std::string& folder);

  explicit operator bool() const { return !path_.empty(); }
  const std::string& path() const { return path_; }
  uint64_t size() const { return size_; }
  // Appends bytes while the file is open; false on a write error.
  bool Write(std::string_view bytes);
  // Ends writing (the contents stay).
  void Close();

 private:
  void Drop();
  std::string path_;
  int fd_ = -1;
  uint64_t size_ = 0;
};

// The bytes of a file, mapped read-only while the object lives.
class MappedFile {
 public:
  explicit MappedFile(const std::string& path);  // throws std::runtime_error
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  std::string_view bytes() const { return {static_cast<const char*>(data_), size_}; }

 private:
  void* data_ = nullptr;
  size_t size_ = 0;
};

// The folder that holds the files: "<database file>.uploads" beside a database
// file, or a fresh folder under the temporary folder for ":memory:". It is made
// readable by the owner only (0700) and emptied of the files a stopped server
// left; it is removed with the object once its files have gone.
class UploadFolder {
 public:
  explicit UploadFolder(const std::string& db_path);  // throws std::runtime_error
  ~UploadFolder();
  UploadFolder(const UploadFolder&) = delete;
  UploadFolder& operator=(const UploadFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace brenvo::server
