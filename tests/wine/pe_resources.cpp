// SPDX-License-Identifier: MIT
#include "pe_resources.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace wine {
namespace {

// Little-endian: the bytes 4D 5A give 0x5A4D. The bounds check here is what turns a truncated or
// damaged file into an exception, so header and tree fields are read through this function and
// le32.
uint32_t le16(const Bytes& b, size_t at) {
  if (at + 2 > b.size()) throw std::runtime_error("read past the end at " + std::to_string(at));
  return b[at] | uint32_t(b[at + 1]) << 8;
}
// The low half comes first, so 50 45 00 00 gives 0x00004550. Each half is checked against the end
// separately.
uint32_t le32(const Bytes& b, size_t at) { return le16(b, at) | le16(b, at + 2) << 16; }

struct Section {
  // Here address is where the section lies in memory relative to the image base, while size and
  // file_offset describe its bytes in the file.
  uint32_t address, size, file_offset;
};

class Image {
 public:
  // The order is fixed: the section table must be loaded before offset_of can translate the
  // resource tree's address.
  explicit Image(Bytes file) : file_(std::move(file)) {
    if (le16(file_, 0) != 0x5A4D) throw std::runtime_error("no MZ header");
    const size_t pe = le32(file_, 0x3C);
    if (le32(file_, pe) != 0x00004550) throw std::runtime_error("no PE signature");
    const uint32_t sections = le16(file_, pe + 6);
    // The signature takes 4 bytes and the COFF header 20, so the optional header starts at 24.
    const size_t optional = pe + 24;
    const uint32_t optional_size = le16(file_, pe + 20);
    if (le16(file_, optional) != 0x20B) throw std::runtime_error("not a PE32+ (64-bit) image");
    // Data directory 2 of a PE32+ optional header: the resource tree.
    resource_rva_ = le32(file_, optional + 112 + 2 * 8);
    // The section table follows the optional header directly, at 40 bytes a section. The optional
    // header's length is read from the file because it can vary.
    for (uint32_t i = 0; i < sections; ++i) {
      const size_t header = optional + optional_size + i * 40;
      sections_.push_back({le32(file_, header + 12), le32(file_, header + 16), le32(file_, header + 20)});
    }
    if (resource_rva_ == 0) throw std::runtime_error("no resources");
    resource_base_ = offset_of(resource_rva_);
  }

  std::vector<Resource> resources() const {
    std::vector<Resource> out;
    walk(0, 0, {}, out);
    return out;
  }

 private:
  // With a section at address 0x5000, size 0x400 and file offset 0x2200, address 0x5010 becomes
  // 0x2210.
  size_t offset_of(uint32_t rva) const {
    for (const Section& s : sections_)
      if (rva >= s.address && rva < s.address + s.size) return s.file_offset + (rva - s.address);
    throw std::runtime_error("address " + std::to_string(rva) + " is in no section");
  }

  // Levels: 0 type, 1 id, 2 language; named entries are skipped.
  void walk(uint32_t directory, int level, std::vector<uint32_t> path, std::vector<Resource>& out) const {
    // This also bounds the recursion, so a damaged tree whose directories point back at themselves
    // ends in an exception.
    if (level > 2) throw std::runtime_error("resource tree deeper than three levels");
    const size_t at = resource_base_ + directory;
    // A directory has a 16-byte header ending in these two counts, then 8-byte entries with the
    // named ones first. Starting at index named skips them.
    const uint32_t named = le16(file_, at + 12), ids = le16(file_, at + 14);
    for (uint32_t i = named; i < named + ids; ++i) {
      const size_t entry = at + 16 + i * 8;
      const uint32_t id = le32(file_, entry), target = le32(file_, entry + 4);
      // Each entry extends its own copy of the path, so siblings do not see one another's ids.
      std::vector<uint32_t> here = path;
      here.push_back(id);
      // The top bit marks a subdirectory; the other 31 bits are its offset from the start of the
      // tree.
      if (target & 0x80000000u) {
        walk(target & 0x7FFFFFFFu, level + 1, here, out);
      } else {
        if (level != 2) throw std::runtime_error("resource data above the language level");
        const size_t leaf = resource_base_ + target;
        // Unlike the offsets inside the tree, a leaf gives its data as an image address, which has
        // to go through the section table.
        const size_t data = offset_of(le32(file_, leaf));
        const uint32_t size = le32(file_, leaf + 4);
        // This must come before the copy, since iterators past the end of the vector are undefined
        // behaviour.
        if (data + size > file_.size()) throw std::runtime_error("resource data past the end of the file");
        out.push_back({here[0], here[1], here[2], Bytes(file_.begin() + long(data), file_.begin() + long(data + size))});
      }
    }
  }

  Bytes file_;
  std::vector<Section> sections_;
  uint32_t resource_rva_ = 0;
  // Position of the tree in the file, whereas resource_rva_ is its address in memory.
  size_t resource_base_ = 0;
};

// UTF-16LE up to its terminating zero, as UTF-8 (the version strings are
// plain ASCII; others come out as '?').
std::string utf16_z(const Bytes& b, size_t& at) {
  std::string text;
  for (uint32_t c; (c = le16(b, at)) != 0; at += 2) text += c < 0x80 ? char(c) : '?';
  // The caller's position ends up past the terminator, ready for align4.
  at += 2;
  return text;
}

// Rounds up to a multiple of four: 5 becomes 8, and 8 stays 8.
size_t align4(size_t at) { return (at + 3) & ~size_t(3); }

// One node: wLength, wValueLength, wType, key, padding, value, padding, children.
void parse_node(const Bytes& b, size_t at, const std::string& parent, VersionInfo& info) {
  const size_t length = le16(b, at), value_length = le16(b, at + 2), type = le16(b, at + 4);
  const size_t end = at + length;
  // Six bytes is the node's fixed header. Checking the end here keeps a node inside the block.
  if (length < 6 || end > b.size()) throw std::runtime_error("version node of bad length");
  size_t cursor = at + 6;
  const std::string key = utf16_z(b, cursor);
  cursor = align4(cursor);
  if (key == "VS_VERSION_INFO") {
    if (value_length != 52 || le32(b, cursor) != 0xFEEF04BD) throw std::runtime_error("no VS_FIXEDFILEINFO");
    const uint32_t file_ms = le32(b, cursor + 8), file_ls = le32(b, cursor + 12);
    const uint32_t product_ms = le32(b, cursor + 16), product_ls = le32(b, cursor + 20);
    const uint16_t file[4] = {uint16_t(file_ms >> 16), uint16_t(file_ms), uint16_t(file_ls >> 16), uint16_t(file_ls)};
    const uint16_t product[4] = {uint16_t(product_ms >> 16), uint16_t(product_ms), uint16_t(product_ls >> 16),
                                 uint16_t(product_ls)};
    std::copy(file, file + 4, info.file_version);
    std::copy(product, product + 4, info.product_version);
  }
  // Text values count their length in UTF-16 units, binary ones in bytes.
  const size_t value_bytes = type == 1 ? value_length * 2 : value_length;
  if (parent == "StringTable" && type == 1) {
    size_t value_at = cursor;
    // An empty value has no text of its own, so reading at value_at would pick up whatever
    // follows.
    info.strings[key] = value_length ? utf16_z(b, value_at) : "";
  }
  cursor = align4(cursor + value_bytes);
  // StringFileInfo holds tables (keyed by language), tables hold strings.
  const std::string child_parent = key == "StringFileInfo" ? "StringFileInfo"
                                   : parent == "StringFileInfo" ? "StringTable"
                                                                : key;
  while (cursor + 6 <= end) {
    const size_t child_length = le16(b, cursor);
    // A zero length would leave cursor where it is and loop forever, so it ends the children.
    if (child_length == 0) break;
    parse_node(b, cursor, child_parent, info);
    cursor = align4(cursor + child_length);
  }
}

}  // namespace

// The resources own copies of their bytes, so they outlive the temporary Image.
std::vector<Resource> read_resources(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return Image(Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>())).resources();
}

// Language is ignored: the first match in tree order wins. The pointer is valid only while the
// vector is unchanged.
const Resource* find_resource(const std::vector<Resource>& all, uint32_t type, uint32_t id) {
  for (const Resource& r : all)
    if (r.type == type && r.id == id) return &r;
  return nullptr;
}

// Strings from several language tables share one map, so a name that occurs twice keeps the later
// value.
VersionInfo parse_version(const Bytes& block) {
  VersionInfo info;
  parse_node(block, 0, "", info);
  return info;
}

std::vector<GroupIconEntry> parse_group_icon(const Bytes& group) {
  if (le16(group, 0) != 0 || le16(group, 2) != 1) throw std::runtime_error("not an icon group");
  std::vector<GroupIconEntry> entries;
  const uint32_t count = le16(group, 4);
  for (uint32_t i = 0; i < count; ++i) {
    // A 6-byte header is followed by 14-byte entries, so the second one starts at 20.
    const size_t at = 6 + i * 14;
    entries.push_back({group.at(at), group.at(at + 1), int(le16(group, at + 6)), le32(group, at + 8),
                       uint16_t(le16(group, at + 12))});
  }
  return entries;
}

}  // namespace wine
