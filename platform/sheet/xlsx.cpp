// .xlsx: the package's parts are read from the ZIP archive with libzip and parsed with
// expat as they are inflated; the sheet itself is parsed a chunk at a time as rows are asked
// for, so memory stays flat however long the sheet is.

#include <expat.h>
#include <zip.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

#include "platform/sheet/readers.h"
#include "platform/text/ascii.h"

namespace plat::sheet::detail {
namespace {

constexpr zip_uint64_t kMaxEntryBytes = 1ULL << 30;
constexpr zip_uint64_t kMaxRatio = 1000;
constexpr size_t kChunk = 64 * 1024;
constexpr long kMaxRow = 0x7FFFFFFE;

std::atomic<bool> g_expatForSheets{false};
std::atomic<size_t> g_chunk{kChunk};
std::atomic<size_t> g_maxSharedStrings{kMaxSharedStrings};
std::atomic<size_t> g_maxSharedText{kMaxSharedText};

// The local part of an element or attribute name: the name without its namespace prefix.
// Parts use the prefixes of their own choosing, and no part mixes two vocabularies that
// share local names, so the prefix is not looked at.
const char* Local(const char* name) {
  const char* local = name;
  for (const char* p = name; *p; ++p) {
    if (*p == ':') local = p + 1;
  }
  return local;
}

bool Is(const char* name, const char* local) { return std::strcmp(Local(name), local) == 0; }

// Whether `name` is `word`: the sheet's handlers test every element this way, and a call
// of strcmp costs more than the few characters compared.
template <size_t N>
bool Same(const char* name, const char (&word)[N]) {
  for (size_t i = 0; i < N; ++i) {
    if (name[i] != word[i]) return false;
  }
  return true;
}

const char* Attr(const char** attrs, const char* local) {
  for (int i = 0; attrs[i]; i += 2) {
    if (Is(attrs[i], local)) return attrs[i + 1];
  }
  return nullptr;
}

bool EndsWith(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

long ToLong(std::string_view s, long fallback) {
  long v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  return (r.ec == std::errc() && r.ptr == s.data() + s.size() && !s.empty()) ? v : fallback;
}

long ToLong(const char* s, long fallback) { return s ? ToLong(std::string_view(s), fallback) : fallback; }

// "_xHHHH_" stands for the character HHHH in the text of strings.
void DecodeEscapes(std::string& s, size_t from) {
  if (s.find("_x", from) == std::string::npos) return;
  std::string out;
  out.reserve(s.size() - from);
  for (size_t i = from; i < s.size(); ++i) {
    if (s[i] == '_' && i + 6 < s.size() && s[i + 1] == 'x' && s[i + 6] == '_') {
      unsigned long cp = 0;
      auto r = std::from_chars(s.data() + i + 2, s.data() + i + 6, cp, 16);
      if (r.ec == std::errc() && r.ptr == s.data() + i + 6) {
        AppendUtf8(out, cp);
        i += 6;
        continue;
      }
    }
    out.push_back(s[i]);
  }
  s.resize(from);
  s += out;
}

// One part of the package, inflated a chunk at a time into an expat parser.
class Part {
 public:
  ~Part() {
    if (file_) zip_fclose(file_);
    if (parser_) XML_ParserFree(parser_);
  }

  // Opens the part `name` (its case ignored) for parsing with `handler` as user data.
  struct Handler {
    Part* part = nullptr;
  };

  bool Open(zip_t* za, const std::string& name, Handler* handler, std::string& error) {
    zip_int64_t index = zip_name_locate(za, name.c_str(), ZIP_FL_NOCASE);
    if (index < 0) {
      error = "the workbook has no part " + name;
      return false;
    }
    zip_stat_t st;
    if (zip_stat_index(za, static_cast<zip_uint64_t>(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) ||
        !(st.valid & ZIP_STAT_COMP_SIZE)) {
      error = "cannot read the part " + name;
      return false;
    }
    if (st.size > kMaxEntryBytes) {
      error = "the part " + name + " is too large";
      return false;
    }
    if (st.size > st.comp_size * kMaxRatio) {
      error = "the part " + name + " is compressed beyond any real workbook";
      return false;
    }
    size_ = st.size;
    file_ = zip_fopen_index(za, static_cast<zip_uint64_t>(index), 0);
    if (!file_) {
      error = "cannot read the part " + name + " (encrypted or damaged)";
      return false;
    }
    name_ = name;
    parser_ = XML_ParserCreate(nullptr);
    if (!parser_) {
      error = "out of memory";
      return false;
    }
    XML_SetUserData(parser_, static_cast<void*>(handler));
    XML_SetStartDoctypeDeclHandler(parser_, [](void* self, const XML_Char*, const XML_Char*, const XML_Char*, int) {
      // Document types (and with them entity declarations) have no place in a workbook.
      static_cast<Handler*>(self)->part->Refuse();
    });
    XML_SetEntityDeclHandler(
        parser_, [](void* self, const XML_Char*, int, const XML_Char*, int, const XML_Char*, const XML_Char*,
                    const XML_Char*, const XML_Char*) { static_cast<Handler*>(self)->part->Refuse(); });
    handler->part = this;
    return true;
  }

  XML_Parser parser() const { return parser_; }
  bool done() const { return done_; }

  // Reads up to `n` bytes of the part; 0 at its end, -1 on damage (reason in `error`).
  // The archive is inflated a block of the default buffer size at a time, whatever `n`
  // is, and no read runs past the end of a block (a block that fails to inflate fails
  // whole), so the bytes handed out before a failure are the same for every buffer size.
  // A part longer than its size in the archive's directory gives the bytes of that size,
  // then fails.
  zip_int64_t Read(void* buf, size_t n, std::string& error) {
    if (held_ == 0) {
      if (!hold_) hold_.reset(new char[kChunk]);
      const zip_int64_t r = zip_fread(file_, hold_.get(), kChunk);
      if (r < 0) return Damaged(error);
      heldAt_ = 0;
      held_ = static_cast<size_t>(r);
    }
    const size_t got = std::min<size_t>({n, held_, static_cast<size_t>(size_ - read_)});
    if (got == 0 && held_ > 0) {
      error = "the part " + name_ + " is longer than it claims";
      return -1;
    }
    std::memcpy(buf, hold_.get() + heldAt_, got);
    heldAt_ += got;
    held_ -= got;
    read_ += got;
    return static_cast<zip_int64_t>(got);
  }

  zip_int64_t Damaged(std::string& error) {
    error = "the part " + name_ + " is damaged";
    return -1;
  }

  const std::string& name() const { return name_; }
  // Bytes of the part read so far.
  zip_uint64_t read() const { return read_; }

  // How much to read next: a buffer's worth, or less when less is left (small parts need
  // small buffers); one byte more than is left, so the read that finds the end is this
  // one.
  size_t Chunk() const {
    const zip_uint64_t left = size_ > read_ ? size_ - read_ : 0;
    const size_t buffer = g_chunk;
    return static_cast<size_t>(std::clamp<zip_uint64_t>(left + 1, std::min<size_t>(256, buffer), buffer));
  }

  // Parses the next chunk with expat. False on damage, with the reason in `error`.
  bool Step(std::string& error) {
    const size_t chunk = Chunk();
    void* buf = XML_GetBuffer(parser_, static_cast<int>(chunk));
    if (!buf) {
      error = "out of memory";
      return false;
    }
    const zip_int64_t n = Read(buf, chunk, error);
    if (n < 0) return false;
    return Parsed(XML_ParseBuffer(parser_, static_cast<int>(n), n == 0), n == 0, error);
  }

  // Parses bytes read before.
  bool Feed(const char* data, size_t n, std::string& error) {
    return Parsed(XML_Parse(parser_, data, static_cast<int>(n), n == 0), n == 0, error);
  }

  bool Parsed(XML_Status status, bool last, std::string& error) {
    if (status != XML_STATUS_OK) {
      if (!error.empty()) {
        // the handlers said why
      } else if (!aborted_.empty()) {
        error = aborted_;
      } else {
        error = "the part " + name_ + " is not well-formed XML: " + XML_ErrorString(XML_GetErrorCode(parser_));
      }
      return false;
    }
    if (last) done_ = true;
    return true;
  }

  bool ParseAll(std::string& error) {
    while (!done_) {
      if (!Step(error)) return false;
    }
    return true;
  }

  // Stops the parsing for `why`, which becomes the reason of the failure.
  void Abort(const std::string& why) {
    if (aborted_.empty()) aborted_ = why;
    XML_StopParser(parser_, XML_FALSE);
  }

  void Refuse() { Abort("the part " + name_ + " declares a document type"); }

 private:
  zip_file_t* file_ = nullptr;
  XML_Parser parser_ = nullptr;
  std::string name_;
  zip_uint64_t size_ = 0, read_ = 0;  // the part's size, the bytes handed out
  std::unique_ptr<char[]> hold_;      // the block inflated last
  size_t heldAt_ = 0, held_ = 0;      // where in it the bytes not yet handed out begin, and how many
  std::string aborted_;
  bool done_ = false;
};

using Handler = Part::Handler;

// The sheet is the one large part of a workbook. Expat spends most of its time on checks
// and name tables a worksheet does not need, so the sheet is tokenised here instead, as
// long as it is UTF-8: elements, attributes, text, the five predefined entities and
// character references, CDATA, comments and processing instructions. A document type is
// refused as with expat; a sheet in another encoding goes to expat.
class SheetScanner {
 public:
  explicit SheetScanner(Part& part) : part_(part) {}

  // True when the bytes at the start of the part let the scanner read it: no byte order
  // mark of UTF-16 and no declared encoding other than UTF-8.
  static bool Suits(std::string_view head) {
    if (head.size() >= 2 && (static_cast<unsigned char>(head[0]) >= 0xFE || head[0] == 0 || head[1] == 0)) {
      return false;
    }
    if (head.starts_with("\xEF\xBB\xBF")) head.remove_prefix(3);
    if (!head.starts_with("<?xml")) return true;
    const size_t end = head.find("?>");
    if (end == std::string_view::npos) return false;
    const std::string_view decl = head.substr(0, end);
    const size_t at = decl.find("encoding");
    if (at == std::string_view::npos) return true;
    const size_t q = decl.find_first_of("\"'", at);
    if (q == std::string_view::npos) return false;
    const size_t q2 = decl.find(decl[q], q + 1);
    if (q2 == std::string_view::npos) return false;
    const std::string_view enc = decl.substr(q + 1, q2 - q - 1);
    return plat::text::SameAsciiName(enc, "utf-8") || plat::text::SameAsciiName(enc, "utf8");
  }

  // Reads the first kHead bytes of the part (all of a shorter one), which tell whether the
  // scanner suits it.
  bool Start(std::string& error) {
    while (!eof_ && end_ < kHead) {
      if (!Fill(error, kHead - end_)) return false;
    }
    if (Head().starts_with("\xEF\xBB\xBF")) pos_ = 3;  // byte order mark
    return true;
  }

  // The bytes Start read.
  std::string_view Head() const { return std::string_view(buf_.get(), end_); }
  static constexpr size_t kHead = 4096;

  bool done() const { return done_; }

  // Reads one more chunk and hands out every complete token in the buffer. False at the
  // end or on damage (reason in `error`; a handler that sets `error` stops the scan).
  template <class H>
  bool Step(H& h, std::string& error) {
    if (done_) return false;
    if (!Fill(error)) return false;
    for (;;) {
      const int r = Token(h, error);
      if (r < 0) return false;
      if (r == 0) break;
      if (!error.empty()) return false;
    }
    if (eof_) {
      if (pos_ != end_ && !Blank(buf_.get() + pos_, end_ - pos_)) {
        error = "the part " + part_.name() + " ends inside a tag";
        return false;
      }
      if (depth_ != 0 || !rooted_) {
        error = "the part " + part_.name() + " is cut short";
        return false;
      }
      done_ = true;
    }
    return true;
  }

 private:
  static constexpr size_t kMaxToken = 16u << 20;
  static constexpr const char kTooLong[] = "holds a token too long for a worksheet";

  static bool Blank(const char* p, size_t n) {
    for (size_t i = 0; i < n; ++i) {
      if (p[i] != ' ' && p[i] != '\t' && p[i] != '\r' && p[i] != '\n') return false;
    }
    return true;
  }

  static bool Space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

  // Moves what is left (one unfinished token) to the front and reads up to a buffer's
  // worth, at most `most` bytes, behind it.
  bool Fill(std::string& error, size_t most = SIZE_MAX) {
    if (eof_) return true;
    if (pos_ > 0) {
      std::memmove(buf_.get(), buf_.get() + pos_, end_ - pos_);
      end_ -= pos_;
      pos_ = 0;
    }
    if (end_ > kMaxToken) {
      Bad(error, kTooLong);
      return false;
    }
    const size_t chunk = std::min(part_.Chunk(), most);
    if (cap_ - end_ < chunk) {
      const size_t cap = std::max(end_ + chunk, 2 * cap_);
      std::unique_ptr<char[]> bigger(new char[cap]);
      if (end_) std::memcpy(bigger.get(), buf_.get(), end_);
      buf_ = std::move(bigger);
      cap_ = cap;
    }
    const zip_int64_t n = part_.Read(buf_.get() + end_, chunk, error);
    if (n < 0) return false;
    if (n == 0) eof_ = true;
    end_ += static_cast<size_t>(n);
    return true;
  }

  // Decodes references in [p, p+n) in place; line ends become "\n" in text and every
  // white-space character a blank in attribute values. Returns the new length, or -1.
  static long Decode(char* p, size_t n, bool attribute) {
    // Most texts and values hold nothing to change.
    size_t w = 0;
    while (w < n && p[w] != '&' && p[w] != '\r' && !(attribute && (p[w] == '\n' || p[w] == '\t'))) ++w;
    return w == n ? static_cast<long>(n) : DecodeFrom(p, n, w, attribute);
  }

  // Decode from the first character that changes, at w.
  [[gnu::noinline]] static long DecodeFrom(char* p, size_t n, size_t w, bool attribute) {
    for (size_t i = w; i < n; ++i) {
      char c = p[i];
      if (c == '&') {
        const char* semi = static_cast<const char*>(std::memchr(p + i, ';', n - i));
        if (!semi) return -1;
        const std::string_view ref(p + i + 1, static_cast<size_t>(semi - (p + i + 1)));
        unsigned long cp = 0;
        if (ref == "lt")
          cp = '<';
        else if (ref == "gt")
          cp = '>';
        else if (ref == "amp")
          cp = '&';
        else if (ref == "quot")
          cp = '"';
        else if (ref == "apos")
          cp = '\'';
        else if (ref.size() >= 2 && ref[0] == '#') {
          const bool hex = ref[1] == 'x';
          const char* b = ref.data() + (hex ? 2 : 1);
          const char* e = ref.data() + ref.size();
          auto r = std::from_chars(b, e, cp, hex ? 16 : 10);
          if (b == e || r.ec != std::errc() || r.ptr != e || cp == 0 || cp > 0x10FFFF) return -1;
        } else {
          return -1;  // no document type, so no other entity exists
        }
        std::string out;
        AppendUtf8(out, cp);
        std::memcpy(p + w, out.data(), out.size());
        w += out.size();
        i = static_cast<size_t>(semi - p);
        continue;
      }
      if (c == '\r') {
        if (i + 1 < n && p[i + 1] == '\n') ++i;
        c = '\n';
      }
      if (attribute && (c == '\n' || c == '\t')) c = ' ';
      p[w++] = c;
    }
    return static_cast<long>(w);
  }

  // Hands out the token at pos_: 1 done, 0 incomplete (needs more bytes), -1 damage.
  template <class H>
  int Token(H& h, std::string& error) {
    char* s = buf_.get();
    if (pos_ >= end_) return 0;
    if (s[pos_] != '<') {
      const char* lt = static_cast<const char*>(std::memchr(s + pos_, '<', end_ - pos_));
      if (!lt && !eof_) return 0;
      const size_t stop = lt ? static_cast<size_t>(lt - s) : end_;
      if (stop - pos_ > kMaxToken) return Bad(error, kTooLong);
      if (depth_ > 0) {
        const long n = Decode(s + pos_, stop - pos_, false);
        if (n < 0) return Bad(error, "has a reference it does not define");
        if (n > 0) h.Text(s + pos_, static_cast<int>(n));
      } else if (!Blank(s + pos_, stop - pos_)) {
        return Bad(error, "has text outside its root element");
      }
      pos_ = stop;
      return lt ? 1 : 0;
    }
    const std::string_view rest(s + pos_, end_ - pos_);
    if (rest.size() < 9 && !eof_) return 0;
    if (rest.starts_with("<?")) return Skip(rest, "?>", error);
    if (rest.starts_with("<!--")) return Skip(rest, "-->", error);
    if (rest.starts_with("<![CDATA[")) {
      const size_t e = rest.find("]]>", 9);
      if (e == std::string_view::npos) return eof_ ? Bad(error, "ends inside a tag") : 0;
      if (e + 3 > kMaxToken) return Bad(error, kTooLong);
      if (depth_ == 0) return Bad(error, "has text outside its root element");
      if (e > 9) h.Text(s + pos_ + 9, static_cast<int>(e - 9));
      pos_ += e + 3;
      return 1;
    }
    if (rest.starts_with("<!")) return Bad(error, "declares a document type");
    // A tag: its name and attributes are found in one pass, and the buffer is changed
    // (names and values ended, references decoded) only once the whole tag is there.
    const char* r = rest.data();
    const size_t n = rest.size();
    auto more = [&] { return eof_ ? Bad(error, "ends inside a tag") : 0; };
    if (n < 2) return more();
    if (r[1] == '/') {
      size_t e = 2;
      while (e < n && !Space(r[e]) && r[e] != '>') ++e;
      size_t gt = e;
      while (gt < n && Space(r[gt])) ++gt;
      if (gt == n) return more();
      if (r[gt] != '>' || e == 2 || depth_ == 0) return Bad(error, "is not well-formed XML");
      if (gt + 1 > kMaxToken) return Bad(error, kTooLong);
      char* t = s + pos_;
      pos_ += gt + 1;
      t[e] = 0;
      --depth_;
      h.End(t + 2);
      return 1;
    }
    size_t i = 1;
    while (i < n && !Space(r[i]) && r[i] != '>' && r[i] != '/') ++i;
    if (i == n) return more();
    if (i == 1) return Bad(error, "is not well-formed XML");
    const size_t nameEnd = i;
    bool empty = false;
    spans_.clear();
    for (;;) {
      while (i < n && Space(r[i])) ++i;
      if (i == n) return more();
      if (r[i] == '>') break;
      if (r[i] == '/') {
        if (i + 1 == n) return more();
        if (r[i + 1] != '>') return Bad(error, "is not well-formed XML");
        empty = true;
        ++i;
        break;
      }
      const size_t an = i;
      while (i < n && r[i] != '=' && !Space(r[i]) && r[i] != '>' && r[i] != '/') ++i;
      const size_t anEnd = i;
      while (i < n && Space(r[i])) ++i;
      if (i == n) return more();
      if (r[i] != '=') return Bad(error, "is not well-formed XML");
      ++i;
      while (i < n && Space(r[i])) ++i;
      if (i == n) return more();
      if (r[i] != '"' && r[i] != '\'') return Bad(error, "is not well-formed XML");
      const char q = r[i++];
      const size_t v = i;
      while (i < n && r[i] != q) ++i;  // values are short: a loop beats memchr
      if (i == n) return more();
      spans_.push_back({an, anEnd, v, i});
      ++i;
      // The next character must be white space or the end of the tag.
      if (i == n) return more();
      if (!Space(r[i]) && r[i] != '>' && r[i] != '/') return Bad(error, "is not well-formed XML");
    }
    if (i + 1 > kMaxToken) return Bad(error, kTooLong);
    char* t = s + pos_;
    pos_ += i + 1;
    t[nameEnd] = 0;
    const char* name = t + 1;
    attrs_.clear();
    for (const Span& a : spans_) {
      t[a.nameEnd] = 0;
      const long m = Decode(t + a.value, a.valueEnd - a.value, true);
      if (m < 0) return Bad(error, "has a reference it does not define");
      t[a.value + static_cast<size_t>(m)] = 0;
      attrs_.push_back(t + a.name);
      attrs_.push_back(t + a.value);
    }
    attrs_.push_back(nullptr);
    if (depth_ == 0 && rooted_) return Bad(error, "has a second root element");
    rooted_ = true;
    ++depth_;
    h.Start(name, attrs_.data());
    if (empty && error.empty()) {
      --depth_;
      h.End(name);
    }
    return 1;
  }

  int Skip(std::string_view rest, std::string_view end, std::string& error) {
    const size_t e = rest.find(end, 2);
    if (e == std::string_view::npos) return eof_ ? Bad(error, "ends inside a tag") : 0;
    if (e + end.size() > kMaxToken) return Bad(error, kTooLong);
    pos_ += e + end.size();
    return 1;
  }

  int Bad(std::string& error, const char* why) {
    if (error.empty()) error = "the part " + part_.name() + " " + why;
    return -1;
  }

  Part& part_;
  std::unique_ptr<char[]> buf_;
  size_t cap_ = 0;
  // Where an attribute's name and value lie in the tag being read.
  struct Span {
    size_t name, nameEnd, value, valueEnd;
  };
  std::vector<Span> spans_;
  std::vector<const char*> attrs_;
  size_t pos_ = 0, end_ = 0;
  long depth_ = 0;
  bool rooted_ = false, eof_ = false, done_ = false;
};

// Reads a whole part with element handlers `H::Start`, `H::End` and optional text.
template <class H>
bool ParsePart(zip_t* za, const std::string& name, H& h, std::string& error) {
  Part part;
  if (!part.Open(za, name, static_cast<Handler*>(&h), error)) return false;
  XML_SetElementHandler(
      part.parser(),
      [](void* self, const XML_Char* el, const XML_Char** attrs) {
        static_cast<H*>(static_cast<Handler*>(self))->Start(el, attrs);
      },
      [](void* self, const XML_Char* el) { static_cast<H*>(static_cast<Handler*>(self))->End(el); });
  if constexpr (requires(H & x) { x.Text("", 0); }) {
    XML_SetCharacterDataHandler(part.parser(), [](void* self, const XML_Char* s, int len) {
      static_cast<H*>(static_cast<Handler*>(self))->Text(s, len);
    });
  }
  return part.ParseAll(error);
}

struct Relationship {
  std::string id, type, target;
};

struct RelsHandler : Handler {
  std::vector<Relationship> rels;
  void Start(const char* el, const char** attrs) {
    if (!Is(el, "Relationship")) return;
    const char* mode = Attr(attrs, "TargetMode");
    if (mode && std::strcmp(mode, "External") == 0) return;
    const char* id = Attr(attrs, "Id");
    const char* type = Attr(attrs, "Type");
    const char* target = Attr(attrs, "Target");
    if (id && type && target) rels.push_back({id, type, target});
  }
  void End(const char*) {}
};

// The part a relationship target names, from the folder of the part that holds it.
std::string Resolve(const std::string& folder, const std::string& target) {
  std::string path = target.starts_with('/') ? target.substr(1) : folder + target;
  std::vector<std::string> parts;
  size_t at = 0;
  while (at <= path.size()) {
    size_t slash = path.find('/', at);
    if (slash == std::string::npos) slash = path.size();
    std::string seg = path.substr(at, slash - at);
    if (seg == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!seg.empty() && seg != ".") {
      parts.push_back(seg);
    }
    at = slash + 1;
  }
  std::string out;
  for (const auto& p : parts) {
    if (!out.empty()) out += '/';
    out += p;
  }
  return out;
}

std::string FolderOf(const std::string& part) {
  const size_t slash = part.rfind('/');
  return slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
}

std::string RelsOf(const std::string& part) {
  const size_t slash = part.rfind('/');
  const std::string base = slash == std::string::npos ? part : part.substr(slash + 1);
  return FolderOf(part) + "_rels/" + base + ".rels";
}

bool ReadRels(zip_t* za, const std::string& name, std::vector<Relationship>& out, std::string& error, bool required) {
  if (zip_name_locate(za, name.c_str(), ZIP_FL_NOCASE) < 0) {
    if (required) error = "the workbook has no part " + name;
    return !required;
  }
  RelsHandler h;
  if (!ParsePart(za, name, h, error)) return false;
  out = std::move(h.rels);
  return true;
}

struct WorkbookHandler : Handler {
  bool date1904 = false;
  std::vector<std::string> sheetIds;
  void Start(const char* el, const char** attrs) {
    const char* local = Local(el);
    if (std::strcmp(local, "workbookPr") == 0) {
      const char* v = Attr(attrs, "date1904");
      date1904 = v && (std::strcmp(v, "1") == 0 || std::strcmp(v, "true") == 0);
    } else if (std::strcmp(local, "sheet") == 0) {
      const char* id = Attr(attrs, "id");
      sheetIds.push_back(id ? id : "");
    }
  }
  void End(const char*) {}
};

struct StylesHandler : Handler {
  std::map<int, std::string> codes;
  std::vector<int> xfFormats;
  int inCellXfs = 0;
  void Start(const char* el, const char** attrs) {
    const char* local = Local(el);
    if (std::strcmp(local, "numFmt") == 0) {
      const long id = ToLong(Attr(attrs, "numFmtId"), -1);
      const char* code = Attr(attrs, "formatCode");
      if (id >= 0 && id < 0x10000 && code) codes[static_cast<int>(id)] = code;
    } else if (std::strcmp(local, "cellXfs") == 0) {
      ++inCellXfs;
    } else if (inCellXfs && std::strcmp(local, "xf") == 0) {
      const long id = ToLong(Attr(attrs, "numFmtId"), 0);
      xfFormats.push_back(id >= 0 && id < 0x10000 ? static_cast<int>(id) : 0);
    }
  }
  void End(const char* el) {
    if (inCellXfs && Is(el, "cellXfs")) --inCellXfs;
  }
};

// Collects the text of <si> or <is>: every <t> outside phonetic runs, runs joined.
struct StringCollector {
  int depthPhonetic = 0;
  bool inT = false;
  void Start(const char* local) {
    if (std::strcmp(local, "rPh") == 0) {
      ++depthPhonetic;
    } else if (std::strcmp(local, "t") == 0 && depthPhonetic == 0) {
      inT = true;
    }
  }
  void End(const char* local) {
    if (std::strcmp(local, "rPh") == 0) {
      if (depthPhonetic) --depthPhonetic;
    } else if (std::strcmp(local, "t") == 0) {
      inT = false;
    }
  }
};

// The shared strings table, within the bounds of sheet.h: their texts one after another,
// and where each one ends.
struct SharedStringsHandler : Handler {
  std::string pool;
  std::vector<uint32_t> ends;  // entry i is pool[ends[i - 1], ends[i]), the first from 0
  StringCollector collect;
  bool inSi = false, over = false;
  size_t start = 0;
  void Start(const char* el, const char**) {
    if (over) return;
    const char* local = Local(el);
    if (std::strcmp(local, "si") == 0) {
      if (ends.size() >= g_maxSharedStrings) {
        return Over("the workbook's shared strings table has more than " + std::to_string(g_maxSharedStrings.load()) +
                    " entries");
      }
      inSi = true;
      start = pool.size();
      collect = StringCollector();
    } else if (inSi) {
      collect.Start(local);
    }
  }
  void End(const char* el) {
    if (over) return;
    const char* local = Local(el);
    if (std::strcmp(local, "si") == 0 && inSi) {
      DecodeEscapes(pool, start);
      ends.push_back(static_cast<uint32_t>(pool.size()));
      inSi = false;
    } else if (inSi) {
      collect.End(local);
    }
  }
  void Text(const char* s, int len) {
    if (over || !inSi || !collect.inT) return;
    if (pool.size() + static_cast<size_t>(len) > g_maxSharedText) {
      return Over("the workbook's shared strings hold more than " + std::to_string(g_maxSharedText.load() >> 20) +
                  " MiB of text");
    }
    pool.append(s, static_cast<size_t>(len));
  }
  void Over(const std::string& why) {
    over = true;
    part->Abort(why);
  }
};

// A row parsed but not yet handed out.
struct PendingRow {
  long index = 0;
  Cell cell[2];
  bool own[2] = {false, false};  // text held in `text` rather than in shared strings
  std::string text[2];
};

class XlsxBook final : public Workbook, public Handler {
  friend class SheetScanner;

 public:
  explicit XlsxBook(zip_t* za) : za_(za) { kind_ = Kind::Xlsx; }
  ~XlsxBook() override {
    scanner_.reset();
    sheet_.reset();
    zip_close(za_);
  }

  bool Load(std::string& error) {
    std::vector<Relationship> root;
    if (!ReadRels(za_, "_rels/.rels", root, error, false)) return false;
    std::string bookPart = "xl/workbook.xml";
    for (const auto& r : root) {
      if (EndsWith(r.type, "/officeDocument")) {
        bookPart = Resolve("", r.target);
        break;
      }
    }
    WorkbookHandler wb;
    if (!ParsePart(za_, bookPart, wb, error)) return false;
    date1904_ = wb.date1904;
    std::vector<Relationship> rels;
    if (!ReadRels(za_, RelsOf(bookPart), rels, error, true)) return false;
    const std::string folder = FolderOf(bookPart);
    std::string sheetPart, stylesPart, stringsPart;
    for (const auto& id : wb.sheetIds) {
      for (const auto& r : rels) {
        if (r.id == id && EndsWith(r.type, "/worksheet")) sheetPart = Resolve(folder, r.target);
      }
      if (!sheetPart.empty()) break;
    }
    if (sheetPart.empty()) {
      error = "the workbook has no worksheet";
      return false;
    }
    for (const auto& r : rels) {
      if (EndsWith(r.type, "/styles")) stylesPart = Resolve(folder, r.target);
      if (EndsWith(r.type, "/sharedStrings")) stringsPart = Resolve(folder, r.target);
    }
    if (!stylesPart.empty() && zip_name_locate(za_, stylesPart.c_str(), ZIP_FL_NOCASE) >= 0) {
      StylesHandler st;
      if (!ParsePart(za_, stylesPart, st, error)) return false;
      xfDate_.reserve(st.xfFormats.size());
      for (int id : st.xfFormats) {
        auto it = st.codes.find(id);
        xfDate_.push_back(IsDateFormat(id, it == st.codes.end() ? std::string_view() : std::string_view(it->second)));
      }
    }
    if (!stringsPart.empty() && zip_name_locate(za_, stringsPart.c_str(), ZIP_FL_NOCASE) >= 0) {
      SharedStringsHandler ss;
      if (!ParsePart(za_, stringsPart, ss, error)) return false;
      strings_ = std::move(ss.pool);
      stringEnds_ = std::move(ss.ends);
    }
    sheet_ = std::make_unique<Part>();
    if (!sheet_->Open(za_, sheetPart, static_cast<Handler*>(this), error)) return false;
    scanner_ = std::make_unique<SheetScanner>(*sheet_);
    if (!scanner_->Start(error)) return false;
    std::unique_ptr<SheetScanner> expatInstead;
    if (g_expatForSheets || !SheetScanner::Suits(scanner_->Head())) {
      expatInstead = std::move(scanner_);
    }
    XML_SetElementHandler(
        sheet_->parser(),
        [](void* self, const XML_Char* el, const XML_Char** attrs) {
          static_cast<XlsxBook*>(static_cast<Handler*>(self))->Start(el, attrs);
        },
        [](void* self, const XML_Char* el) { static_cast<XlsxBook*>(static_cast<Handler*>(self))->End(el); });
    XML_SetCharacterDataHandler(sheet_->parser(), [](void* self, const XML_Char* s, int len) {
      static_cast<XlsxBook*>(static_cast<Handler*>(self))->Text(s, len);
    });
    if (expatInstead && !sheet_->Feed(expatInstead->Head().data(), expatInstead->Head().size(), error_)) {
      error = error_;
      return false;
    }
    // The start of the sheet, as much as one buffer of the default size holds, is parsed
    // now (whatever the buffer size), so a sheet that is no XML fails to open.
    while (sheet_ && sheet_->read() < kChunk && Pump()) {
    }
    if (!error_.empty()) {
      error = error_;
      return false;
    }
    return true;
  }

  bool NextRow(Row& row) override {
    while (pos_ == used_) {
      // The rows parsed before damage was found are handed out before the end.
      if (!Pump() && pos_ == used_) return false;
    }
    PendingRow& p = rows_[pos_];
    row.index = next_;
    if (p.index > next_) {
      row.a = Cell();
      row.b = Cell();
    } else {
      for (int i = 0; i < 2; ++i) {
        Cell& c = i == 0 ? row.a : row.b;
        c = p.cell[i];
        if (p.own[i]) c.text = p.text[i];
      }
      ++pos_;
    }
    ++next_;
    return true;
  }

  long LastUsedRow() override {
    draining_ = true;
    keep_ = false;
    pos_ = used_ = 0;
    while (Pump()) {
    }
    return lastUsed_;
  }

 private:
  // Parses one more buffer of the sheet; false at its end or on damage. The rows it
  // completes are added to those not handed out yet.
  bool Pump() {
    if (pos_ == used_) {
      // Every row parsed is handed out: the one being parsed, if any, moves to the front.
      if (inRow_ && keep_ && used_ > 0) std::swap(rows_[0], rows_[used_]);
      pos_ = used_ = 0;
    }
    if (!sheet_ || !error_.empty()) return false;
    if (scanner_ ? scanner_->done() : sheet_->done()) return false;
    if (!(scanner_ ? scanner_->Step(*this, error_) : sheet_->Step(error_))) {
      scanner_.reset();
      sheet_.reset();
      return false;
    }
    return true;
  }

  void Fail(const char* why) {
    if (error_.empty()) error_ = why;
    XML_StopParser(sheet_->parser(), XML_FALSE);
  }

  void Start(const char* el, const char** attrs) {
    const char* local = Local(el);
    if (inCell_) {
      if (Same(local, "v")) {
        inV_ = true;
        hasValue_ = hasV_ = true;
      } else if (Same(local, "is")) {
        inIs_ = true;
        hasValue_ = hasIs_ = true;
        collect_ = StringCollector();
      } else if (inIs_) {
        collect_.Start(local);
      }
      return;
    }
    if (Same(local, "c") && inRow_) {
      inCell_ = true;
      hasValue_ = hasV_ = hasIs_ = false;
      value_.clear();
      inline_.clear();
      col_ = col_ + 1;
      type_ = 'n';
      style_ = 0;
      for (int i = 0; attrs[i]; i += 2) {
        const char* name = attrs[i];
        const char* v = attrs[i + 1];
        if (name[0] == 'r' && name[1] == 0) {
          long col = 0;
          const char* p = v;
          while (*p >= 'A' && *p <= 'Z' && col < 0x10000) col = col * 26 + (*p++ - 'A' + 1);
          if (col > 0) col_ = col - 1;
        } else if (name[0] == 't' && name[1] == 0) {
          type_ = TypeOf(v);
        } else if (name[0] == 's' && name[1] == 0) {
          style_ = ToLong(v, 0);
        }
      }
    } else if (Same(local, "row")) {
      const char* number = nullptr;
      for (int i = 0; attrs[i] && !number; i += 2) {
        if (Same(Local(attrs[i]), "r")) number = attrs[i + 1];
      }
      const long r = ToLong(number, rowIndex_ + 2) - 1;
      if (r < 0 || r > kMaxRow) return Fail("the sheet has a row number out of range");
      inRow_ = true;
      rowIndex_ = r;
      col_ = -1;
      // A row out of order, or given twice, adds nothing to the rows handed out.
      keep_ = !draining_ && r >= nextParsed_;
      if (keep_) {
        nextParsed_ = r + 1;
        if (used_ == rows_.size()) rows_.emplace_back();
        PendingRow& p = rows_[used_];
        p.index = r;
        p.cell[0] = p.cell[1] = Cell();
        p.own[0] = p.own[1] = false;
      }
    }
  }

  static char TypeOf(const char* t) {
    if (Same(t, "s")) return 's';
    if (Same(t, "str")) return 'f';
    if (Same(t, "inlineStr")) return 'i';
    if (Same(t, "b")) return 'b';
    if (Same(t, "e")) return 'e';
    if (Same(t, "d")) return 'd';
    return 'n';
  }

  void End(const char* el) {
    const char* local = Local(el);
    if (inCell_) {
      if (Same(local, "c")) {
        inCell_ = false;
        EndCell();
      } else if (Same(local, "v")) {
        inV_ = false;
      } else if (Same(local, "is")) {
        inIs_ = false;
      } else if (inIs_) {
        collect_.End(local);
      }
      return;
    }
    if (Same(local, "row") && inRow_) {
      inRow_ = false;
      if (keep_) ++used_;
    }
  }

  void Text(const char* s, int len) {
    if (inV_) {
      value_.append(s, static_cast<size_t>(len));
    } else if (inIs_ && collect_.inT) {
      inline_.append(s, static_cast<size_t>(len));
    }
  }

  void EndCell() {
    if (hasValue_) lastUsed_ = std::max(lastUsed_, rowIndex_);
    // The text of an inline string is that of its <is>; every other cell's is that of its
    // <v>. A cell that has only the other one is read from that.
    if (type_ == 'i' ? hasIs_ : !hasV_) value_.swap(inline_);
    if (!keep_ || col_ > 1 || col_ < 0) return;
    PendingRow& p = rows_[used_];
    Cell& c = p.cell[col_];
    c = Cell();
    p.own[col_] = false;
    if (!hasValue_) {
      c.type = CellType::Blank;
      return;
    }
    const bool date =
        style_ >= 0 && static_cast<size_t>(style_) < xfDate_.size() && xfDate_[static_cast<size_t>(style_)];
    switch (type_) {
      case 's': {
        const long i = ToLong(Trimmed(), -1);
        c.type = CellType::String;
        if (i >= 0 && static_cast<size_t>(i) < stringEnds_.size()) {
          const size_t at = i == 0 ? 0 : stringEnds_[static_cast<size_t>(i) - 1];
          c.text = std::string_view(strings_).substr(at, stringEnds_[static_cast<size_t>(i)] - at);
        }
        return;
      }
      case 'f':
      case 'i':
        DecodeEscapes(value_, 0);
        OwnText(p, c);
        return;
      case 'b': {
        const std::string_view v = Trimmed();
        c.type = CellType::Boolean;
        c.boolean = v == "1" || v == "true" || v == "TRUE";
        return;
      }
      case 'e': {
        c.type = CellType::Error;
        c.error = ErrorCode(Trimmed());
        return;
      }
      case 'd': {
        double serial;
        if (IsoToSerial(Trimmed(), date1904_, serial)) {
          c.type = CellType::Number;
          c.number = serial;
          c.date = true;
        } else {
          OwnText(p, c);
        }
        return;
      }
      default: {
        const std::string_view v = Trimmed();
        double d = 0;
        if (!v.empty() && v.size() <= 15 && WholeNumber(v, d)) {
          // the common case, phone numbers among them
        } else if (auto r = std::from_chars(v.data(), v.data() + v.size(), d);
                   v.empty() || r.ec != std::errc() || r.ptr != v.data() + v.size() || !std::isfinite(d)) {
          OwnText(p, c);  // not a number after all: keep what the file says
          return;
        }
        c.type = CellType::Number;
        c.number = d;
        c.date = date;
        return;
      }
    }
  }

  // The value of a text of digits alone; exact, as a number of 15 digits fits a double.
  static bool WholeNumber(std::string_view v, double& d) {
    long long n = 0;
    for (char ch : v) {
      if (ch < '0' || ch > '9') return false;
      n = n * 10 + (ch - '0');
    }
    d = static_cast<double>(n);
    return true;
  }

  void OwnText(PendingRow& p, Cell& c) {
    c.type = CellType::String;
    p.text[col_].assign(value_);
    p.own[col_] = true;
  }

  std::string_view Trimmed() const {
    std::string_view v = value_;
    while (!v.empty() && (v.front() == ' ' || v.front() == '\n' || v.front() == '\r' || v.front() == '\t')) {
      v.remove_prefix(1);
    }
    while (!v.empty() && (v.back() == ' ' || v.back() == '\n' || v.back() == '\r' || v.back() == '\t')) {
      v.remove_suffix(1);
    }
    return v;
  }

  static int ErrorCode(std::string_view v) {
    static const std::pair<std::string_view, int> kCodes[] = {
        {"#NULL!", kErrorNull}, {"#DIV/0!", kErrorDiv0}, {"#VALUE!", kErrorValue}, {"#REF!", kErrorRef},
        {"#NAME?", kErrorName}, {"#NUM!", kErrorNum},    {"#N/A", kErrorNa},
    };
    for (const auto& [text, code] : kCodes) {
      if (v == text) return code;
    }
    return kErrorOther;
  }

  zip_t* za_;
  std::unique_ptr<Part> sheet_;
  std::unique_ptr<SheetScanner> scanner_;
  std::vector<bool> xfDate_;
  std::string strings_;
  std::vector<uint32_t> stringEnds_;

  std::vector<PendingRow> rows_;
  size_t pos_ = 0, used_ = 0;
  long next_ = 0;        // index of the next row handed out
  long nextParsed_ = 0;  // rows below this one were parsed already
  long lastUsed_ = -1;
  bool draining_ = false;

  bool inRow_ = false, inCell_ = false, inV_ = false, inIs_ = false;
  bool keep_ = false, hasValue_ = false, hasV_ = false, hasIs_ = false;
  long rowIndex_ = -1, col_ = -1, style_ = 0;
  char type_ = 'n';
  std::string value_, inline_;  // the texts of <v> and of <is>
  StringCollector collect_;
};

}  // namespace

void UseExpatForSheets(bool on) { g_expatForSheets = on; }

void SetXlsxBufferSize(size_t bytes) { g_chunk = bytes == 0 ? kChunk : bytes; }

void SetSharedStringBounds(size_t entries, size_t text_bytes) {
  g_maxSharedStrings = entries == 0 ? kMaxSharedStrings : entries;
  g_maxSharedText = text_bytes == 0 ? kMaxSharedText : std::min(text_bytes, kMaxSharedText);
}

std::unique_ptr<Workbook> OpenXlsx(zip_t* archive, std::string& error) {
  auto book = std::make_unique<XlsxBook>(archive);
  if (!book->Load(error)) return nullptr;
  return book;
}

}  // namespace plat::sheet::detail
