// .xls: the Workbook stream is taken out of the compound file, then its BIFF8 records are
// read: the globals (shared strings, formats, cell formats, date mode, sheet list), then the
// records of the first worksheet. Cells of columns A and B are kept, in row order.

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

#include "platform/sheet/readers.h"

namespace plat::sheet::detail {
namespace {

// Sector numbers above kMaxRegSect are markers rather than sectors: kEndOfChain ends a chain, and
// a start of kEndOfChain or kFreeSect means there is no chain at all, as for a file without a mini
// FAT.
constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr uint32_t kFreeSect = 0xFFFFFFFF;
constexpr uint32_t kMaxRegSect = 0xFFFFFFFA;

// Little-endian reads, so results do not depend on the host's byte order; the caller must make
// sure the bytes lie inside the buffer.
uint16_t U16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
// The eight bytes are put together least significant first and then copied into a double, so
// neither host byte order nor alignment of `p` matters.
double F64(const unsigned char* p) {
  uint64_t bits = 0;
  for (int i = 7; i >= 0; --i) bits = (bits << 8) | p[i];
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

// The compound file: sector allocation tables and the streams they chain.
class CompoundFile {
 public:
  // Only a view is kept: `bytes` must outlive this object, and views handed out by StreamView
  // point into it.
  explicit CompoundFile(std::string_view bytes)
      : data_(reinterpret_cast<const unsigned char*>(bytes.data())), size_(bytes.size()) {}

  // Reads the 512-byte header, then the allocation table, directory and mini allocation table; a
  // false return leaves a reason in `error`.
  bool Load(std::string& error) {
    if (size_ < 512) return Bad(error, "the compound file is truncated");
    const uint16_t shift = U16(data_ + 0x1E);
    const uint16_t miniShift = U16(data_ + 0x20);
    // Only 512- or 4096-byte sectors and 64-byte mini sectors are accepted; any other value ends
    // the load.
    if ((shift != 9 && shift != 12) || miniShift != 6) {
      return Bad(error, "the compound file has a sector size it cannot have");
    }
    sector_ = 1u << shift;
    mini_ = 1u << miniShift;
    // The header occupies the first sector, so the count is the bytes after it divided by the
    // sector size, rounded up. For example, 2100 bytes with 512-byte sectors gives (1588 + 511) /
    // 512 = 4, the last sector only partly present.
    sectors_ = size_ > sector_ ? (size_ - sector_ + sector_ - 1) / sector_ : 0;
    miniCutoff_ = U32(data_ + 0x38);

    // Sectors of the allocation table: 109 in the header, the rest in a chain of their own.
    const uint32_t fatCount = U32(data_ + 0x2C);
    // A table-sector count above the sectors the file holds cannot be right; this also bounds the
    // reserve below by the file's size.
    if (fatCount > sectors_) return Bad(error, "the compound file is damaged");
    std::vector<uint32_t> fatSectors;
    // The header itself lists the first 109 table sectors, starting at offset 0x4C.
    for (uint32_t i = 0; i < 109 && fatSectors.size() < fatCount; ++i) {
      fatSectors.push_back(U32(data_ + 0x4C + 4 * i));
    }
    uint32_t difat = U32(data_ + 0x44);
    // `seen` stops a chain of DIFAT sectors that points back into itself.
    std::vector<bool> seen(sectors_, false);
    // Each DIFAT sector holds sector_/4 - 1 table-sector numbers, with its last slot naming the
    // next DIFAT sector; for 512-byte sectors that is 127 entries.
    const uint32_t perSector = sector_ / 4 - 1;
    while (fatSectors.size() < fatCount) {
      if (difat >= sectors_ || seen[difat]) return Bad(error, "the compound file is damaged");
      seen[difat] = true;
      const unsigned char* s = Sector(difat);
      if (!s) return Bad(error, "the compound file is truncated");
      for (uint32_t i = 0; i < perSector && fatSectors.size() < fatCount; ++i) {
        fatSectors.push_back(U32(s + 4 * i));
      }
      difat = U32(s + 4 * perSector);
    }
    fat_.reserve(static_cast<size_t>(fatCount) * (sector_ / 4));
    for (uint32_t sect : fatSectors) {
      const unsigned char* s = sect < sectors_ ? Sector(sect) : nullptr;
      if (!s) return Bad(error, "the compound file is truncated");
      for (uint32_t i = 0; i < sector_ / 4; ++i) fat_.push_back(U32(s + 4 * i));
    }

    std::string dir;
    // The directory is read to the end of its chain, since its length is stored nowhere else.
    if (!Chain(fat_, U32(data_ + 0x30), UINT64_MAX, dir, error)) return false;
    dir_ = std::move(dir);
    const uint32_t miniFatStart = U32(data_ + 0x3C);
    if (miniFatStart != kEndOfChain && miniFatStart != kFreeSect) {
      std::string mf;
      if (!Chain(fat_, miniFatStart, UINT64_MAX, mf, error)) return false;
      // The mini table is read as whole 32-bit entries; trailing bytes short of four are ignored.
      for (size_t i = 0; i + 4 <= mf.size(); i += 4) {
        miniFat_.push_back(U32(reinterpret_cast<const unsigned char*>(mf.data()) + i));
      }
    }
    return true;
  }

  // Finds a stream by name (ASCII letters compared without case).
  bool Find(const char* name, uint32_t& start, uint64_t& size) const {
    // Directory entries are 128 bytes each. The name is stored as UTF-16LE, and its byte length
    // includes the terminating null, so "Workbook" must show 18. Only entries of type 2 (streams)
    // match.
    const size_t len = std::strlen(name);
    for (size_t off = 0; off + 128 <= dir_.size(); off += 128) {
      const auto* e = reinterpret_cast<const unsigned char*>(dir_.data()) + off;
      const uint16_t nameBytes = U16(e + 0x40);
      if (e[0x42] != 2 || nameBytes != 2 * (len + 1)) continue;
      bool same = true;
      for (size_t i = 0; i < len && same; ++i) {
        const uint16_t c = U16(e + 2 * i);
        // A character outside ASCII never matches, so tolower is only ever given values below 128.
        same = c < 128 && std::tolower(c) == std::tolower(static_cast<unsigned char>(name[i]));
      }
      if (!same) continue;
      start = U32(e + 0x74);
      // Files with 512-byte sectors use only the low 32 bits of the stream size; files with larger
      // sectors also read the high word at 0x7C.
      size = sector_ == 512 ? U32(e + 0x78) : (static_cast<uint64_t>(U32(e + 0x7C)) << 32) | U32(e + 0x78);
      return true;
    }
    return false;
  }

  // A stream's bytes: a view into the file when its sectors follow one another (as they
  // mostly do), else a copy in `storage`.
  bool StreamView(uint32_t start, uint64_t size, std::string& storage, std::string_view& view, std::string& error) {
    // Only streams kept in regular sectors and no larger than the file can be viewed in place;
    // anything else is copied.
    if (size >= miniCutoff_ && size <= size_) {
      std::vector<bool> seen(fat_.size(), false);
      uint64_t count = 0;
      bool contiguous = true;
      // The walk stops once enough sectors cover `size`, so chain entries past the stream's length
      // are not inspected.
      for (uint32_t s = start; s != kEndOfChain && count * sector_ < size; ++count) {
        if (s > kMaxRegSect || s >= fat_.size()) return Bad(error, "the compound file is damaged");
        if (seen[s]) return Bad(error, "a sector chain of the file loops");
        seen[s] = true;
        const uint32_t next = fat_[s];
        if (next != kEndOfChain && next != s + 1) contiguous = false;
        s = next;
      }
      // For example, with start 10, size 3000 and 512-byte sectors, six sectors (10 to 15) are
      // needed and the view begins at (10 + 1) * 512 = 5632.
      const uint64_t off = (static_cast<uint64_t>(start) + 1) * sector_;
      if (contiguous && count * sector_ >= size && off + size <= size_) {
        view = std::string_view(reinterpret_cast<const char*>(data_) + off, size);
        return true;
      }
    }
    // A chain that jumps around, or runs past the file, is copied sector by sector into `storage`,
    // which the view then refers to.
    if (!Stream(start, size, storage, error)) return false;
    view = storage;
    return true;
  }

  // Streams below the cutoff (4096 bytes by default, else the header's value) are read from the
  // mini stream in 64-byte mini sectors; larger ones are read through the main allocation table.
  bool Stream(uint32_t start, uint64_t size, std::string& out, std::string& error) {
    if (size >= miniCutoff_) return Chain(fat_, start, size, out, error);
    // Small streams live in the mini stream, the root entry's own stream.
    if (dir_.size() < 128) return Bad(error, "the compound file is damaged");
    // The mini stream is the chain of the root entry, the first directory entry. It is read once
    // and cached for later small streams.
    if (!miniLoaded_) {
      const auto* root = reinterpret_cast<const unsigned char*>(dir_.data());
      if (!Chain(fat_, U32(root + 0x74), U32(root + 0x78), ministream_, error)) return false;
      miniLoaded_ = true;
    }
    out.clear();
    std::vector<bool> seen(miniFat_.size(), false);
    uint32_t s = start;
    while (out.size() < size) {
      // An index past the mini table, which includes kEndOfChain, or a mini sector visited twice
      // ends the read.
      if (s >= miniFat_.size() || seen[s]) return Bad(error, "a sector chain of the file loops");
      seen[s] = true;
      const uint64_t off = static_cast<uint64_t>(s) * mini_;
      if (off + mini_ > ministream_.size()) return Bad(error, "the compound file is truncated");
      out.append(ministream_, off, mini_);
      s = miniFat_[s];
    }
    // The last mini sector is cut back to the stream's exact size.
    out.resize(size);
    return true;
  }

 private:
  // Returns false so that callers can write `return Bad(...)`.
  static bool Bad(std::string& error, const char* why) {
    error = why;
    return false;
  }

  // A whole sector, or null when the file ends before it.
  const unsigned char* Sector(uint32_t s) const {
    // The header counts as sector -1, so sector s begins at (s + 1) * sector_.
    const uint64_t off = (static_cast<uint64_t>(s) + 1) * sector_;
    return off + sector_ <= size_ ? data_ + off : nullptr;
  }

  // The bytes of a sector the file holds (the last one may be cut short).
  size_t SectorBytes(uint32_t s, const unsigned char*& p) const {
    // Unlike Sector, this accepts a final sector that the file cuts short and returns how much of
    // it is there.
    const uint64_t off = (static_cast<uint64_t>(s) + 1) * sector_;
    if (off >= size_) return 0;
    p = data_ + off;
    return static_cast<size_t>(std::min<uint64_t>(sector_, size_ - off));
  }

  // Follows a chain of sectors; `size` bytes are wanted (UINT64_MAX: the whole chain).
  bool Chain(const std::vector<uint32_t>& fat, uint32_t start, uint64_t size, std::string& out,
             std::string& error) const {
    out.clear();
    // A stream cannot be longer than the whole file, so such a size fails before any sector is
    // read.
    if (size != UINT64_MAX && size > size_) return Bad(error, "the compound file is truncated");
    std::vector<bool> seen(fat.size(), false);
    uint32_t s = start;
    while (s != kEndOfChain && (size == UINT64_MAX || out.size() < size)) {
      if (s > kMaxRegSect || s >= fat.size()) return Bad(error, "the compound file is damaged");
      if (seen[s]) return Bad(error, "a sector chain of the file loops");
      seen[s] = true;
      const unsigned char* p = nullptr;
      const size_t n = SectorBytes(s, p);
      if (n == 0) return Bad(error, "the compound file is truncated");
      out.append(reinterpret_cast<const char*>(p), n);
      s = fat[s];
      // Only the final sector of a chain may be short; a short sector followed by more of the
      // chain means bytes are missing.
      if (n < sector_ && s != kEndOfChain) return Bad(error, "the compound file is truncated");
    }
    if (size != UINT64_MAX) {
      if (out.size() < size) return Bad(error, "the compound file is truncated");
      out.resize(size);
    }
    return true;
  }

  // data_ is borrowed from the constructor's view; sector_, mini_ and miniCutoff_ take their real
  // values in Load.
  const unsigned char* data_;
  uint64_t size_;
  uint32_t sector_ = 512, mini_ = 64, miniCutoff_ = 4096;
  uint64_t sectors_ = 0;
  // fat_[s] is the sector after s in its chain, and miniFat_ does the same for mini sectors;
  // ministream_ stays empty until a small stream is first read.
  std::vector<uint32_t> fat_, miniFat_;
  std::string dir_, ministream_;
  bool miniLoaded_ = false;
};

// A record and the CONTINUE records after it, read as one run of bytes; strings whose
// characters cross into a CONTINUE record carry a new option byte there.
class Continued {
 public:
  // The parts point into the workbook stream and must be added in record order; the object holds
  // no copies of the bytes.
  void Add(const unsigned char* p, size_t n) { parts_.push_back({p, n}); }

  // Numeric fields read straight across a part boundary, with no option byte there, unlike the
  // characters of a string.
  bool U8(unsigned& v) {
    if (!Ensure()) return false;
    v = parts_[part_].first[at_++];
    return true;
  }
  bool U16v(unsigned& v) {
    unsigned lo, hi;
    if (!U8(lo) || !U8(hi)) return false;
    v = lo | (hi << 8);
    return true;
  }
  bool U32v(uint32_t& v) {
    unsigned a, b;
    if (!U16v(a) || !U16v(b)) return false;
    v = a | (static_cast<uint32_t>(b) << 16);
    return true;
  }
  // Crosses as many parts as it needs; false when the parts run out before `n` bytes.
  bool Skip(uint64_t n) {
    while (n > 0) {
      if (!Ensure()) return false;
      const size_t take = static_cast<size_t>(std::min<uint64_t>(n, parts_[part_].second - at_));
      at_ += take;
      n -= take;
    }
    return true;
  }

  // A string of `cch` characters with the option byte `flags` already read; the
  // characters go to `out` as UTF-8.
  bool Chars(unsigned cch, unsigned flags, std::string& out) {
    // Bit 0 of the option byte chooses between 16-bit and 8-bit characters, and it may change at
    // each CONTINUE boundary.
    bool wide = flags & 1;
    unsigned got = 0;
    unsigned long pending = 0;  // a high surrogate waiting for its pair
    while (got < cch) {
      // At the exact end of a part, the next part starts with a fresh option byte, which sets the
      // width for the rest of the string.
      if (part_ < parts_.size() && at_ == parts_[part_].second) {
        if (part_ + 1 >= parts_.size()) return false;
        ++part_;
        at_ = 0;
        if (parts_[part_].second == 0) return false;
        wide = parts_[part_].first[at_++] & 1;
      }
      if (part_ >= parts_.size()) return false;
      const unsigned char* p = parts_[part_].first;
      const size_t end = parts_[part_].second;
      // A 16-bit character is taken only when both of its bytes lie in this part.
      while (got < cch && at_ + (wide ? 2 : 1) <= end) {
        unsigned long c;
        if (wide) {
          c = U16(p + at_);
          at_ += 2;
        } else {
          c = p[at_++];
        }
        ++got;
        if (pending) {
          if (c >= 0xDC00 && c <= 0xDFFF) {
            // For example, 0xD83D followed by 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 =
            // U+1F600.
            AppendUtf8(out, 0x10000 + ((pending - 0xD800) << 10) + (c - 0xDC00));
            pending = 0;
            continue;
          }
          // A high surrogate that is not followed by a low one becomes U+FFFD, and the current
          // unit is then handled on its own.
          AppendUtf8(out, 0xFFFD);
          pending = 0;
        }
        if (c >= 0xD800 && c <= 0xDBFF) {
          pending = c;
        } else {
          AppendUtf8(out, c);
        }
      }
      // A single leftover byte cannot form a wide character, so it is skipped; the next pass then
      // moves to the next part and its option byte.
      if (got < cch && at_ < end) at_ = end;  // half a wide character: damaged
    }
    // A high surrogate left unpaired at the end of the string also becomes U+FFFD.
    if (pending) AppendUtf8(out, 0xFFFD);
    return true;
  }

  // A whole unicode string: 16-bit (or 8-bit) length, options, runs, extension, characters.
  bool String(bool shortLength, std::string& out) {
    unsigned cch, flags;
    if (shortLength ? !U8(cch) : !U16v(cch)) return false;
    if (!U8(flags)) return false;
    unsigned runs = 0;
    uint32_t ext = 0;
    if ((flags & 0x08) && !U16v(runs)) return false;
    if ((flags & 0x04) && !U32v(ext)) return false;
    if (!Chars(cch, flags, out)) return false;
    return Skip(4ull * runs) && Skip(ext);
  }

 private:
  // Steps over parts that are used up or empty; false when no bytes are left in any part.
  bool Ensure() {
    while (part_ < parts_.size() && at_ >= parts_[part_].second) {
      ++part_;
      at_ = 0;
    }
    return part_ < parts_.size();
  }

  std::vector<std::pair<const unsigned char*, size_t>> parts_;
  size_t part_ = 0, at_ = 0;
};

// Record type numbers of the BIFF8 workbook stream.
enum : uint16_t {
  kFormula = 0x0006,
  kEof = 0x000A,
  kFilePass = 0x002F,
  kDateMode = 0x0022,
  kContinue = 0x003C,
  kBoundSheet = 0x0085,
  kMulRk = 0x00BD,
  kMulBlank = 0x00BE,
  kRString = 0x00D6,
  kXf = 0x00E0,
  kSst = 0x00FC,
  kLabelSst = 0x00FD,
  kBlank = 0x0201,
  kNumber = 0x0203,
  kLabel = 0x0204,
  kBoolErr = 0x0205,
  kString = 0x0207,
  kRk = 0x027E,
  kFormat = 0x041E,
  kShrFmla = 0x04BC,
  kArray = 0x0221,
  kTable = 0x0236,
  kBof = 0x0809,
};

// `data` points into the workbook stream, and `size` comes from a 16-bit field, so a record holds
// at most 65535 bytes.
struct Record {
  uint16_t type = 0;
  const unsigned char* data = nullptr;
  size_t size = 0;
  size_t next = 0;  // offset of the record after this one
};

// When bit 1 is set, the upper 30 bits are a signed integer, keeping its sign; otherwise they are
// the upper bits of a double whose lower bits are zero. Bit 0 then divides by 100: 0x193 gives 403
// >> 2 = 100, and 100 / 100 = 1.
double RkValue(uint32_t rk) {
  double v;
  if (rk & 2) {
    v = static_cast<double>(static_cast<int32_t>(rk) >> 2);
  } else {
    const uint64_t bits = static_cast<uint64_t>(rk & 0xFFFFFFFCu) << 32;
    std::memcpy(&v, &bits, sizeof v);
  }
  return (rk & 1) ? v / 100 : v;
}

// `file_` owns the file's bytes when the workbook read them itself; `bytes_` views those bytes or
// the caller's memory.
class XlsBook final : public Workbook {
 public:
  XlsBook(std::unique_ptr<char[]> owned, std::string_view bytes) : file_(std::move(owned)), bytes_(bytes) {
    kind_ = Kind::Xls;
  }

  // The stream names are tried in order, so an encrypted package or a pre-97 file gets its own
  // reason rather than a general failure.
  bool Load(std::string& error) {
    CompoundFile cf(bytes_);
    if (!cf.Load(error)) return false;
    uint32_t start;
    uint64_t size;
    if (!cf.Find("Workbook", start, size)) {
      if (cf.Find("EncryptedPackage", start, size)) {
        error = "the workbook is encrypted";
      } else if (cf.Find("Book", start, size)) {
        error = "the workbook is of an Excel version before 97";
      } else {
        error = "the file holds no workbook";
      }
      return false;
    }
    if (!cf.StreamView(start, size, copy_, stream_, error)) return false;
    return Globals(error);
  }

  // A row is gathered only when none is held. When the held row lies ahead of next_, empty cells
  // are returned for the gap and the held row is kept. For example, with rows 0 and 3 in the file,
  // calls return row 0, two empty rows, then row 3.
  bool NextRow(Row& row) override {
    if (!haveRow_ && !done_) ReadRow();
    if (!haveRow_) return false;
    row.index = next_;
    if (rowIndex_ > next_) {
      row.a = Cell();
      row.b = Cell();
    } else {
      for (int i = 0; i < 2; ++i) {
        Cell& c = i == 0 ? row.a : row.b;
        c = cell_[i];
        // Text the book owns is re-pointed at text_, which the next gathering overwrites;
        // shared-string text points into strings_.
        if (c.type == CellType::String && own_[i]) c.text = text_[i];
      }
      haveRow_ = false;
    }
    ++next_;
    return true;
  }

  // With draining_ set, Slot keeps no cells, so the remaining records only raise lastUsed_. Once
  // done_ is set, NextRow has no rows left to give.
  long LastUsedRow() override {
    haveRow_ = false;
    draining_ = true;
    while (!done_) ReadRow();
    return lastUsed_;
  }

 private:
  // Each record is a 16-bit type, a 16-bit length and its body. False when either the header or
  // the body runs past the stream.
  bool Read(size_t off, Record& r) const {
    if (off + 4 > stream_.size()) return false;
    const auto* p = reinterpret_cast<const unsigned char*>(stream_.data()) + off;
    r.type = U16(p);
    r.size = U16(p + 2);
    if (off + 4 + r.size > stream_.size()) return false;
    r.data = p + 4;
    r.next = off + 4 + r.size;
    return true;
  }

  // The record at `r` with its CONTINUE records; `r.next` moves past them.
  Continued Gather(Record& r) const {
    Continued c;
    c.Add(r.data, r.size);
    Record more;
    while (Read(r.next, more) && more.type == kContinue) {
      c.Add(more.data, more.size);
      r.next = more.next;
    }
    return c;
  }

  bool Globals(std::string& error) {
    Record r;
    // The stream must open with a BOF record carrying the BIFF8 version and the workbook-globals
    // substream type.
    if (!Read(0, r) || r.type != kBof || r.size < 4 || U16(r.data) != 0x0600 || U16(r.data + 2) != 0x0005) {
      error = "the workbook is not an Excel 97-2003 workbook";
      return false;
    }
    // codes maps a format id to its code, from FORMAT records; xfFormats holds the format id of
    // each XF record in file order, so the vector index is the XF index that cells refer to.
    std::map<int, std::string> codes;
    std::vector<int> xfFormats;
    int64_t sheetAt = -1;
    size_t off = r.next;
    for (;;) {
      if (!Read(off, r)) {
        error = "the workbook is truncated";
        return false;
      }
      off = r.next;
      if (r.type == kEof) break;
      switch (r.type) {
        case kFilePass:
          error = "the workbook is encrypted";
          return false;
        case kDateMode:
          if (r.size >= 2) date1904_ = U16(r.data) != 0;
          break;
        case kFormat:
          // A FORMAT record holds a 2-byte id, then a string with a 16-bit length; five bytes is
          // the least that can hold the id, length and option byte.
          if (r.size >= 5) {
            Continued c;
            c.Add(r.data + 2, r.size - 2);
            std::string code;
            if (c.String(false, code)) codes[U16(r.data)] = std::move(code);
          }
          break;
        case kXf:
          if (r.size >= 4) xfFormats.push_back(U16(r.data + 2));
          break;
        case kBoundSheet:
          // A BOUNDSHEET record holds the offset of its sheet's BOF in its first four bytes and
          // the sheet type in byte 5. Only type 0 counts, and only the first such sheet; the
          // visibility byte is not checked.
          if (r.size >= 6 && sheetAt < 0 && r.data[5] == 0) sheetAt = U32(r.data);
          break;
        case kSst: {
          Continued c = Gather(r);
          // The SST may continue over several records, so reading resumes after the last CONTINUE
          // that Gather took.
          off = r.next;
          if (!SharedStrings(c)) {
            error = "the workbook's shared strings are damaged";
            return false;
          }
          break;
        }
        default:
          break;
      }
    }
    if (sheetAt < 0) {
      error = "the workbook has no worksheet";
      return false;
    }
    // Date flags are worked out only after every FORMAT record has been seen. A built-in id
    // without a FORMAT record is passed an empty code.
    for (int id : xfFormats) {
      auto it = codes.find(id);
      xfDate_.push_back(IsDateFormat(id, it == codes.end() ? std::string_view() : std::string_view(it->second)));
    }
    // The sheet's BOF must carry the worksheet substream type.
    if (!Read(static_cast<size_t>(sheetAt), r) || r.type != kBof || r.size < 4 || U16(r.data + 2) != 0x0010) {
      error = "the first worksheet is damaged";
      return false;
    }
    off_ = r.next;
    // The first row is read now, so a sheet damaged from its start fails to open.
    ReadRow();
    if (!error_.empty()) {
      error = error_;
      return false;
    }
    return true;
  }

  // The total count is read but not used; only `unique` strings are read. Every text is appended
  // to strings_, and items_ records its (offset, length).
  bool SharedStrings(Continued& c) {
    uint32_t total, unique;
    if (!c.U32v(total) || !c.U32v(unique)) return false;
    // Each string takes at least three bytes (length and option byte), so the reserve is capped by
    // a third of the stream's size, however large the stored count.
    items_.reserve(std::min<size_t>(unique, stream_.size() / 3));
    for (uint32_t i = 0; i < unique; ++i) {
      const size_t start = strings_.size();
      if (!c.String(false, strings_)) return false;
      items_.emplace_back(start, strings_.size() - start);
    }
    return true;
  }

  // An XF index past the table counts as not a date.
  bool IsDate(unsigned xf) const { return xf < xfDate_.size() && xfDate_[xf]; }

  // The cell (row, col) of the row being gathered, or null when it is not kept: another
  // column, a row handed out already, or while the rest of the sheet is only counted.
  Cell* Slot(unsigned row, unsigned col) {
    // Slot clears the cell it returns, so a later record for the same cell replaces an earlier
    // one, own_ included.
    if (draining_ || col > 1 || !haveRow_ || static_cast<long>(row) != rowIndex_) return nullptr;
    own_[col] = false;
    cell_[col] = Cell();
    return &cell_[col];
  }

  // Any valued cell counts, whatever its column; blank records do not call this.
  void Note(unsigned row) { lastUsed_ = std::max<long>(lastUsed_, row); }

  void Number(unsigned row, unsigned col, unsigned xf, double v) {
    Note(row);
    if (Cell* c = Slot(row, col)) {
      c->type = CellType::Number;
      c->number = v;  // a value that is no number gives no text
      c->date = IsDate(xf);
    }
  }

  void Text(unsigned row, unsigned col, std::string_view text) {
    Note(row);
    if (Cell* c = Slot(row, col)) {
      c->type = CellType::String;
      // The text is copied because scratch_ is reused for the next string record.
      text_[col].assign(text);
      own_[col] = true;
    }
  }

  // Reads records up to the first cell of a later row, gathering the cells of one row
  // (rows out of order only count for the last used row). Sets done_ at the sheet's end.
  void ReadRow() {
    // Each record naming a cell in a row at or after next_ opens the row to gather. A cell in a
    // higher row ends the gathering without being consumed, because off_ has not moved yet, so the
    // next call starts with that record.
    haveRow_ = false;
    bool wantString = false;  // a formula's text result follows in a STRING record
    unsigned stringCol = 0, stringRow = 0;
    Record r;
    while (!done_) {
      // The stream ending before the sheet's EOF record is damage: error_ is set and reading stops
      // for good.
      if (!Read(off_, r)) {
        error_ = "the first worksheet is truncated";
        done_ = true;
        haveRow_ = false;
        return;
      }
      if (r.type == kEof) {
        done_ = true;
        return;
      }
      const unsigned char* d = r.data;
      const bool isCell = r.type == kNumber || r.type == kRk || r.type == kMulRk || r.type == kBlank ||
                          r.type == kMulBlank || r.type == kLabelSst || r.type == kLabel || r.type == kRString ||
                          r.type == kBoolErr || r.type == kFormula;
      // Row and column take the first four bytes and the XF index the next two, so a shorter cell
      // record is skipped.
      if (isCell && r.size < 6) {
        off_ = r.next;  // too short to name its cell
        continue;
      }
      if (isCell && !draining_) {
        const long row = U16(d);
        // A cell in a row already handed out cannot open a new one; its record is still read so
        // that it counts for the last used row.
        if (!haveRow_ && row >= next_) {
          haveRow_ = true;
          rowIndex_ = row;
          cell_[0] = cell_[1] = Cell();
          own_[0] = own_[1] = false;
        } else if (haveRow_ && row > rowIndex_) {
          return;  // this record starts the next row
        }
      }
      off_ = r.next;
      const unsigned row = isCell ? U16(d) : 0;
      const unsigned col = isCell ? U16(d + 2) : 0;
      // Only records that may stand between a FORMULA and its STRING keep the wait for the string
      // alive.
      if (r.type != kString && r.type != kContinue && r.type != kShrFmla && r.type != kArray && r.type != kTable) {
        wantString = false;  // the STRING record must follow its formula
      }
      switch (r.type) {
        case kNumber:
          if (r.size >= 14) Number(row, col, U16(d + 4), F64(d + 6));
          break;
        case kRk:
          if (r.size >= 10) Number(row, col, U16(d + 4), RkValue(U32(d + 6)));
          break;
        case kMulRk: {
          // MULRK holds row and first column, then 6-byte (XF, RK) pairs, then a 2-byte last
          // column. For example, size 18 holds (18 - 6) / 6 = 2 cells.
          const size_t n = (r.size - 6) / 6;
          for (size_t i = 0; i < n; ++i) {
            const unsigned char* e = d + 4 + 6 * i;
            Number(row, col + static_cast<unsigned>(i), U16(e), RkValue(U32(e + 2)));
          }
          break;
        }
        case kBlank:
          if (Cell* c = Slot(row, col)) c->type = CellType::Blank;
          break;
        case kMulBlank: {
          // MULBLANK holds one 2-byte XF per cell; cells past column B are not visited.
          const size_t n = (r.size - 6) / 2;
          for (size_t i = 0; i < n && col + i <= 1; ++i) {
            if (Cell* c = Slot(row, col + static_cast<unsigned>(i))) c->type = CellType::Blank;
          }
          break;
        }
        case kLabelSst:
          if (r.size >= 10) {
            const uint32_t i = U32(d + 6);
            Note(row);
            if (Cell* c = Slot(row, col)) {
              c->type = CellType::String;
              // An index past the table still gives a String cell, with empty text.
              if (i < items_.size()) {
                c->text = std::string_view(strings_).substr(items_[i].first, items_[i].second);
              }
            }
          }
          break;
        case kLabel:
        case kRString:
          if (r.size >= 8) {
            Continued c;
            // The string starts after row, column and XF, with a 16-bit length; only this record's
            // own bytes are read.
            c.Add(d + 6, r.size - 6);
            scratch_.clear();
            if (c.String(false, scratch_)) Text(row, col, scratch_);
          }
          break;
        case kBoolErr:
          if (r.size >= 8) {
            Note(row);
            if (Cell* c = Slot(row, col)) {
              // Byte 7 tells an error (nonzero) from a boolean; byte 6 holds the error code or the
              // boolean value.
              c->type = d[7] ? CellType::Error : CellType::Boolean;
              c->error = d[7] ? d[6] : 0;
              c->boolean = !d[7] && d[6] != 0;
            }
          }
          break;
        case kFormula:
          if (r.size < 20) break;
          // When bytes 12 and 13 are not 0xFFFF, the eight result bytes are the double itself;
          // otherwise byte 6 gives the kind of result.
          if (U16(d + 12) != 0xFFFF) {
            Number(row, col, U16(d + 4), F64(d + 6));
            break;
          }
          Note(row);
          switch (d[6]) {
            case 0:
              // The text comes in the STRING record that follows, so its row and column are kept
              // until then.
              wantString = true;
              stringRow = row;
              stringCol = col;
              break;
            case 1:
              if (Cell* c = Slot(row, col)) {
                c->type = CellType::Boolean;
                c->boolean = d[8] != 0;
              }
              break;
            case 2:
              if (Cell* c = Slot(row, col)) {
                c->type = CellType::Error;
                c->error = d[8];
              }
              break;
            case 3:
              // Kind 3 is an empty string result, stored as text with no characters.
              Text(row, col, std::string_view());
              break;
            default:
              break;
          }
          break;
        case kString:
          if (wantString) {
            // The string may continue in CONTINUE records, and off_ moves past them all.
            Continued c = Gather(r);
            off_ = r.next;
            scratch_.clear();
            if (c.String(false, scratch_)) Text(stringRow, stringCol, scratch_);
            wantString = false;
          }
          break;
        default:
          break;
      }
    }
  }

  // copy_ holds the workbook stream only when it cannot be viewed in place; stream_ views either
  // copy_ or bytes_.
  std::unique_ptr<char[]> file_;
  std::string copy_;
  std::string_view bytes_, stream_;
  std::vector<bool> xfDate_;
  // strings_ holds every shared string one after another, and items_[i] gives the (offset, length)
  // of entry i within it.
  std::string strings_;
  std::vector<std::pair<size_t, size_t>> items_;

  size_t off_ = 0;  // the next record of the sheet
  bool done_ = false, draining_ = false;
  bool haveRow_ = false;  // cell_ holds the cells of row rowIndex_
  long rowIndex_ = 0;
  Cell cell_[2];
  bool own_[2] = {false, false};
  std::string text_[2], scratch_;
  long next_ = 0;
  long lastUsed_ = -1;
};

}  // namespace

// A null return means the load failed, with the reason in `error`; `owned` keeps the bytes alive
// when the reader allocated them.
std::unique_ptr<Workbook> OpenXls(std::unique_ptr<char[]> owned, std::string_view bytes, std::string& error) {
  auto book = std::make_unique<XlsBook>(std::move(owned), bytes);
  if (!book->Load(error)) return nullptr;
  return book;
}

}  // namespace plat::sheet::detail
