// SPDX-License-Identifier: MIT
// The resources of a Windows program, read straight out of its file (PE32+)
// so the checks need no Windows tools: the manifest, the version block and
// the icons as the resource compiler embedded them.
#ifndef TVHOST_TESTS_WINE_PE_RESOURCES_H
#define TVHOST_TESTS_WINE_PE_RESOURCES_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace wine {

using Bytes = std::vector<uint8_t>;

enum ResourceType : uint32_t { kIcon = 3, kVersion = 16, kGroupIcon = 14, kManifest = 24 };

struct Resource {
  uint32_t type, id, language;
  Bytes data;
};

// Every resource with a numeric type and id. Throws std::runtime_error
// when the file is not a PE32+ program or its resource tree is damaged.
std::vector<Resource> read_resources(const std::string& path);
const Resource* find_resource(const std::vector<Resource>& all, uint32_t type, uint32_t id);

// A VS_VERSIONINFO block: the fixed file and product versions (major,
// minor, patch, build) and the strings of every StringFileInfo table.
struct VersionInfo {
  uint16_t file_version[4] = {};
  uint16_t product_version[4] = {};
  std::map<std::string, std::string> strings;
};
VersionInfo parse_version(const Bytes& block);  // throws std::runtime_error

// One entry of an RT_GROUP_ICON: the image's size (0 means 256) and the id
// of the RT_ICON that holds it.
struct GroupIconEntry {
  int width, height, bit_count;
  uint32_t bytes;
  uint16_t icon_id;
};
std::vector<GroupIconEntry> parse_group_icon(const Bytes& group);  // throws std::runtime_error

}  // namespace wine

#endif
