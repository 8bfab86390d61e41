/*
 * Writes and reads Windows shell links as byte vectors, and builds the text of a desktop entry. A
 * link is a fixed header, an ID list that spells out the target as computer, drive, folders and
 * file, and then counted UTF-16 strings in a set order. The writer puts zeros where a size is not
 * yet known and patches them once the content is there. The reader follows the same order, guided
 * by the header's flags, and rebuilds the target from the long names in the list. POSIX targets
 * travel as paths on drive Z: and are turned back on reading.
 */
#include <korvan/platform/shell_link.hpp>
#include <korvan/platform/utf16.hpp>

#include "desktop_entry.hpp"

#include <array>
#include <cstring>
#include <ctime>

namespace korvan::platform {

namespace {

// 76 bytes: 4 for this size, 16 class id, 8 flags and attributes, 24 for three times, 12 for file
// size, icon index and show command, 12 for hot key and reserved fields.
constexpr std::uint32_t header_size = 0x4C;
constexpr std::array<std::uint8_t, 16> link_clsid = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                                     0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
// {20D04FE0-3AEA-1069-A2D8-08002B30309D}: the computer, root of the drives.
constexpr std::array<std::uint8_t, 16> computer_clsid = {0xE0, 0x4F, 0xD0, 0x20, 0xEA, 0x3A, 0x69, 0x10,
                                                         0xA2, 0xD8, 0x08, 0x00, 0x2B, 0x30, 0x30, 0x9D};

namespace flag {
constexpr std::uint32_t has_id_list = 0x01;
constexpr std::uint32_t has_link_info = 0x02;
constexpr std::uint32_t has_name = 0x04;
constexpr std::uint32_t has_relative_path = 0x08;
constexpr std::uint32_t has_working_dir = 0x10;
constexpr std::uint32_t has_arguments = 0x20;
constexpr std::uint32_t has_icon_location = 0x40;
constexpr std::uint32_t is_unicode = 0x80;
} // namespace flag

// Must name exactly the sections that `write_shell_link` puts out, since a reader finds the
// strings by these bits alone. Link info and arguments are not written.
constexpr std::uint32_t ours = flag::has_id_list | flag::has_name | flag::has_relative_path | flag::has_working_dir |
                               flag::has_icon_location | flag::is_unicode;
static_assert(ours == 0xDD);

constexpr std::uint8_t item_computer = 0x1F;
constexpr std::uint8_t item_drive = 0x2F;
constexpr std::uint8_t item_folder = 0x31;
constexpr std::uint8_t item_file = 0x32;
constexpr std::uint32_t file_entry_extension = 0xBEEF0004;
constexpr std::uint16_t attr_directory = 0x10;

// Appends little-endian fields to a buffer it owns. Wider numbers are built from narrower ones,
// low half first, so the result does not depend on the machine's byte order.
class writer {
public:
  void u8(std::uint8_t v) { m_out.push_back(v); }
  void u16(std::uint16_t v) {
    u8(static_cast<std::uint8_t>(v));
    u8(static_cast<std::uint8_t>(v >> 8));
  }
  void u32(std::uint32_t v) {
    u16(static_cast<std::uint16_t>(v));
    u16(static_cast<std::uint16_t>(v >> 16));
  }
  void u64(std::uint64_t v) {
    u32(static_cast<std::uint32_t>(v));
    u32(static_cast<std::uint32_t>(v >> 32));
  }
  void bytes(const std::uint8_t *p, std::size_t n) { m_out.insert(m_out.end(), p, p + n); }
  // Overwrites two bytes that were already written, to fill in a size. The index is not checked,
  // so `at` + 1 must be below size().
  void put16(std::size_t at, std::uint16_t v) {
    m_out[at] = static_cast<std::uint8_t>(v);
    m_out[at + 1] = static_cast<std::uint8_t>(v >> 8);
  }
  [[nodiscard]] std::size_t size() const { return m_out.size(); }
  // Moves the buffer out, so this is the last call on a writer.
  std::vector<std::uint8_t> take() { return std::move(m_out); }

private:
  std::vector<std::uint8_t> m_out;
};

/** The drive ("C:\") and the parts below it of a Windows or POSIX path. */
struct split_target {
  std::string drive;
  std::vector<std::string> parts;
};

// A colon in second place marks a Windows path, split at backslashes; any other is split at
// slashes and put on Z:. "C:\Apps\x.exe" gives "C:\" with Apps and x.exe; "/opt/x" gives "Z:\"
// with opt and x.
split_target split(const std::string &target) {
  split_target out;
  std::string_view rest(target);
  char sep = '/';
  if (rest.size() >= 2 && rest[1] == ':') {
    out.drive = std::string(rest.substr(0, 2)) + "\\";
    rest.remove_prefix(2);
    sep = '\\';
  } else {
    out.drive = "Z:\\";
  }
  std::size_t start = 0;
  while (start <= rest.size()) {
    std::size_t end = rest.find(sep, start);
    if (end == std::string_view::npos) end = rest.size();
    // Skips the empty parts that leading, doubled or trailing separators produce.
    if (end > start) out.parts.emplace_back(rest.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

/** DOS date (high half) and time (low half) of a FILETIME, in UTC. */
std::uint32_t dos_date_time(std::uint64_t filetime) {
  // FILETIME counts 100 ns steps from 1601, ten million a second; this is the count at the start
  // of 1970.
  constexpr std::uint64_t unix_epoch = 116444736000000000ull;
  if (filetime < unix_epoch) return 0;
  const std::time_t secs = static_cast<std::time_t>((filetime - unix_epoch) / 10000000ull);
  std::tm tm{};
  // DOS dates begin in 1980, and tm_year counts from 1900. Earlier times give 0.
  if (::gmtime_r(&secs, &tm) == nullptr || tm.tm_year < 80) return 0;
  // The date packs years since 1980, month and day; the time packs hours, minutes and seconds
  // halved. 2024-03-15 10:30:20 gives 0x586F and 0x53CA.
  const auto date = static_cast<std::uint32_t>(((tm.tm_year - 80) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
  const auto time = static_cast<std::uint32_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
  return (date << 16) | time;
}

/** A file entry: type, size, time, attributes, the short name in ASCII, then
 *  the 0xBEEF0004 extension with the long name in UTF-16. */
void file_entry(writer &w, bool folder, const std::string &name, std::uint32_t size, std::uint32_t dos_time,
                std::uint16_t attributes) {
  const std::size_t start = w.size();
  w.u16(0); // size, filled in below
  w.u8(folder ? item_folder : item_file);
  w.u8(0);
  w.u32(folder ? 0 : size);
  w.u16(static_cast<std::uint16_t>(dos_time >> 16));
  w.u16(static_cast<std::uint16_t>(dos_time));
  w.u16(attributes);
  std::string short_name;
  // Replaces bytes, not characters: a two-byte letter such as "é" becomes two underscores. The
  // real name is kept in the extension.
  for (unsigned char c : name) short_name += c < 0x80 ? static_cast<char>(c) : '_';
  for (char c : short_name) w.u8(static_cast<std::uint8_t>(c));
  w.u8(0);
  // Pads so that the extension starts at an even offset: 14 bytes of fields, "ab.txt" and its zero
  // make 21, so one more is added.
  if ((w.size() - start) % 2 != 0) w.u8(0);
  const std::size_t ext = w.size();
  w.u16(0); // extension size, filled in below
  // In this version 20 bytes come before the long name (2+2+4+4+4+2+2), the offset that
  // `entry_name` uses below version 7.
  w.u16(3); // version
  w.u32(file_entry_extension);
  w.u16(static_cast<std::uint16_t>(dos_time >> 16));
  w.u16(static_cast<std::uint16_t>(dos_time));
  w.u16(static_cast<std::uint16_t>(dos_time >> 16));
  w.u16(static_cast<std::uint16_t>(dos_time));
  w.u16(0x14);
  w.u16(0); // no localised name follows the long name
  for (char16_t u : utf16_lossy(name)) w.u16(u);
  w.u16(0);
  // Has to stay the last field of the item, because `entry_name` looks for it in the final two
  // bytes.
  w.u16(static_cast<std::uint16_t>(ext - start)); // where the extension begins in the item
  // Both sizes patched here include their own two bytes.
  w.put16(ext, static_cast<std::uint16_t>(w.size() - ext));
  w.put16(start, static_cast<std::uint16_t>(w.size() - start));
}

// The count is in UTF-16 units, not bytes, and no terminator follows: "Tool" is 04 00 and then
// eight bytes.
void string_data(writer &w, const std::string &text) {
  const auto units = utf16_lossy(text);
  w.u16(static_cast<std::uint16_t>(units.size()));
  for (char16_t u : units) w.u16(u);
}

// A little-endian cursor over bytes it only borrows, so the vector must outlive it. The reads and
// seek() check no bounds; callers ask need() or compare offsets first.
class reader {
public:
  explicit reader(const std::vector<std::uint8_t> &b) : m_b(b) {}
  bool need(std::size_t n) const { return m_at + n <= m_b.size(); }
  std::uint8_t u8() { return m_b[m_at++]; }
  std::uint16_t u16() {
    // Read in a statement of its own, because the order of two u8() calls within one expression is
    // not fixed.
    const auto lo = u8();
    return static_cast<std::uint16_t>(lo | (u8() << 8));
  }
  std::uint32_t u32() {
    const std::uint32_t lo = u16();
    return lo | (static_cast<std::uint32_t>(u16()) << 16);
  }
  std::uint64_t u64() {
    const std::uint64_t lo = u32();
    return lo | (static_cast<std::uint64_t>(u32()) << 32);
  }
  [[nodiscard]] std::size_t at() const { return m_at; }
  void seek(std::size_t at) { m_at = at; }
  [[nodiscard]] const std::uint8_t *here() const { return m_b.data() + m_at; }

private:
  const std::vector<std::uint8_t> &m_b;
  std::size_t m_at = 0;
};

os_error unreadable() { return windows_error(win_error::unsupported_type); }

/** The long name of a file entry item (`item` at the start of its data). */
std::optional<std::string> entry_name(const std::uint8_t *item, std::size_t size) {
  if (size < 4) return std::nullopt;
  const std::size_t ext = item[size - 2] | (item[size - 1] << 8);
  // Makes sure that the fixed fields read below lie inside the item.
  if (ext + 20 > size) return std::nullopt;
  const std::uint8_t *e = item + ext;
  const std::uint32_t sig = e[4] | (e[5] << 8) | (e[6] << 16) | (static_cast<std::uint32_t>(e[7]) << 24);
  if (sig != file_entry_extension) return std::nullopt;
  const std::uint16_t version = e[2] | (e[3] << 8);
  // The long name follows the fixed fields, which grow with the version.
  std::size_t name_at = ext + 20;
  // Version 7 puts the name at 38, version 8 at 42, and version 9 or later at 46 bytes into the
  // extension.
  if (version >= 7) name_at = ext + 38 + (version >= 8 ? 4 : 0) + (version >= 9 ? 4 : 0);
  std::u16string units;
  // Stops short of the last two bytes, which hold the extension's offset and not text. A name with
  // no zero before them is refused.
  for (std::size_t i = name_at; i + 1 < size - 2; i += 2) {
    const char16_t u = static_cast<char16_t>(item[i] | (item[i + 1] << 8));
    if (u == 0) return utf8_lossy(units);
    units.push_back(u);
  }
  return std::nullopt;
}

} // namespace

// Times before 1970 work too, as the unsigned sum wraps back into range: -1 gives
// 116444735990000000.
std::uint64_t filetime_from_unix(std::int64_t seconds) noexcept {
  return static_cast<std::uint64_t>(seconds) * 10000000ull + 116444736000000000ull;
}

std::vector<std::uint8_t> write_shell_link(const shell_link &link) {
  writer w;
  w.u32(header_size);
  w.bytes(link_clsid.data(), link_clsid.size());
  w.u32(ours);
  w.u32(link.file_attributes);
  w.u64(link.write_time); // creation
  w.u64(link.write_time); // access
  w.u64(link.write_time); // write
  w.u32(link.file_size);
  w.u32(0); // icon index
  w.u32(1); // SW_SHOWNORMAL
  w.u16(0); // no hot key
  w.u16(0);
  w.u32(0);
  w.u32(0);

  const std::size_t list = w.size();
  w.u16(0); // IDListSize, filled in below
  // 20 = 2 for the size, 1 type, 1 more byte and the 16-byte class id.
  w.u16(20);
  w.u8(item_computer);
  w.u8(0x50);
  w.bytes(computer_clsid.data(), computer_clsid.size());
  const split_target t = split(link.target);
  // 25 = 2 for the size, 1 type and 22 for the drive. The drive text fills three of those, and the
  // zeros after it end it for the reader.
  w.u16(25);
  w.u8(item_drive);
  std::array<std::uint8_t, 22> drive{};
  std::memcpy(drive.data(), t.drive.data(), t.drive.size());
  w.bytes(drive.data(), drive.size());
  const std::uint32_t when = dos_date_time(link.write_time);
  for (std::size_t i = 0; i < t.parts.size(); ++i) {
    // Parts before the last are written as folders with the directory attribute; the last is a
    // file entry with the link's own size and attributes.
    const bool last = i + 1 == t.parts.size();
    file_entry(w, !last, t.parts[i], link.file_size, when,
               last ? static_cast<std::uint16_t>(link.file_attributes) : attr_directory);
  }
  w.u16(0); // terminal item
  // Unlike an item's size, the list's size leaves out its own two bytes.
  w.put16(list, static_cast<std::uint16_t>(w.size() - list - 2));

  // The strings carry no tags, so their order must match the order in which `read_shell_link`
  // tests the flags.
  string_data(w, link.name);
  string_data(w, link.relative_path);
  string_data(w, link.working_dir);
  string_data(w, link.icon_location);
  w.u32(0); // terminal block of the extra data
  return w.take();
}

os_result<shell_link> read_shell_link(const std::vector<std::uint8_t> &bytes) {
  reader r(bytes);
  // This one check covers the header reads down to the file size, which all lie within the 76
  // bytes.
  if (!r.need(header_size) || r.u32() != header_size) return unreadable();
  if (std::memcmp(r.here(), link_clsid.data(), link_clsid.size()) != 0) return unreadable();
  r.seek(r.at() + link_clsid.size());
  shell_link out;
  const std::uint32_t flags = r.u32();
  out.file_attributes = r.u32();
  (void)r.u64();
  (void)r.u64();
  out.write_time = r.u64();
  out.file_size = r.u32();
  // Jumps over the icon index, show command, hot key and reserved fields, which are not kept.
  r.seek(header_size);
  // The strings are read as two-byte units below, so a link without this flag cannot be decoded
  // here.
  if ((flags & flag::is_unicode) == 0) return unreadable();

  if ((flags & flag::has_id_list) != 0) {
    if (!r.need(2)) return unreadable();
    const std::size_t list_size = r.u16();
    const std::size_t list_end = r.at() + list_size;
    if (list_end > bytes.size()) return unreadable();
    std::string drive;
    std::vector<std::string> parts;
    while (r.at() + 2 <= list_end) {
      const std::size_t item_size = r.u16();
      if (item_size == 0) break;
      // An item needs at least its size and type bytes, and must end within the list. The cursor
      // is already past the size field, which the item's size includes, hence the - 2.
      if (item_size < 3 || r.at() - 2 + item_size > list_end) return unreadable();
      const std::uint8_t *item = r.here() - 2;
      const std::uint8_t type = item[2];
      if (type == item_drive) {
        for (std::size_t i = 3; i < item_size && item[i] != 0; ++i) drive += static_cast<char>(item[i]);
      } else if (type == item_folder || type == item_file) {
        auto name = entry_name(item, item_size);
        if (!name) return unreadable();
        parts.push_back(std::move(*name));
      }
      r.seek(r.at() - 2 + item_size);
    }
    // Goes to the end the list declared, even if a terminal item came earlier.
    r.seek(list_end);
    // Undoes `split`: on Z:, opt and x become "/opt/x"; on C:, Apps and x.exe become
    // "C:\Apps\x.exe", as the drive already ends in a backslash.
    if (drive == "Z:\\") {
      for (const auto &p : parts) out.target += "/" + p;
    } else {
      out.target = drive;
      for (std::size_t i = 0; i < parts.size(); ++i) out.target += (i ? "\\" : "") + parts[i];
    }
  }
  if ((flags & flag::has_link_info) != 0) {
    if (!r.need(4)) return unreadable();
    // This size includes its own four bytes. The block is stepped over unread.
    const std::size_t size = r.u32();
    if (size < 4 || r.at() - 4 + size > bytes.size()) return unreadable();
    r.seek(r.at() - 4 + size);
  }
  // Reads one counted string and fails only when bytes run out; unpaired surrogates become U+FFFD.
  auto text = [&](std::string &into) -> bool {
    if (!r.need(2)) return false;
    const std::size_t count = r.u16();
    if (!r.need(count * 2)) return false;
    std::u16string units;
    for (std::size_t i = 0; i < count; ++i) units.push_back(static_cast<char16_t>(r.u16()));
    into = utf8_lossy(units);
    return true;
  };
  // Arguments are read only to bring the cursor to the icon location behind them; the text is
  // dropped.
  std::string arguments;
  if ((flags & flag::has_name) != 0 && !text(out.name)) return unreadable();
  if ((flags & flag::has_relative_path) != 0 && !text(out.relative_path)) return unreadable();
  if ((flags & flag::has_working_dir) != 0 && !text(out.working_dir)) return unreadable();
  if ((flags & flag::has_arguments) != 0 && !text(arguments)) return unreadable();
  if ((flags & flag::has_icon_location) != 0 && !text(out.icon_location)) return unreadable();
  return out;
}

// The format has one key per line, so each value is closed by a newline. Exec is encoded by a
// different function from Name and Path.
std::string launcher_desktop_entry(const std::string &name, const std::string &program,
                                   const std::string &working_dir) {
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=" +
         detail::desktop_string(name) + "\nExec=" + detail::exec_value(program) +
         "\nPath=" + detail::desktop_string(working_dir) + "\nTerminal=false\nCategories=Utility;\n";
}

} // namespace korvan::platform
