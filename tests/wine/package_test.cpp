// SPDX-License-Identifier: MIT
// The zip as it is given away, and tvdemo.exe as Windows reads it before it
// runs: the files beside the program, a licence notice for every static part
// that the link maps show going in, and the manifest, version and icon
// embedded in the program. None of this needs Wine.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>

#include "pe_resources.h"
#include "process.h"

namespace wine {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps every \r and \n as stored, which the line-ending checks below rely on. A file
// that cannot be opened gives an empty string rather than an error, so a missing text shows up as
// a failed comparison or a failed non-empty check.
std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

fs::path unpacked() { return fs::path(TVDEMO_EXE).parent_path(); }

TEST(WindowsZip, HoldsTheGameItsDllTheLicenceAndTheNotices) {
  std::set<std::string> names;
  // Only the top level is listed, and comparing whole sets fails on an extra file just as on a
  // missing one. The order in which the directory is read does not matter.
  for (const auto& entry : fs::directory_iterator(unpacked())) names.insert(entry.path().filename().string());
  const std::set<std::string> expected = {"HOW-TO-RUN.txt", "LICENSE.txt", "SDL2.dll", "THIRD-PARTY-NOTICES.txt",
                                          "tvdemo.exe"};
  EXPECT_EQ(names, expected);

  // Windows line endings, so Notepad shows them as lines.
  std::string licence = read_text(TVHOST_SOURCE_DIR "/LICENSE");
  // The source file must have bare line feeds for this to hold: a \r\n already in it would become
  // \r\r\n and no longer match.
  licence = std::regex_replace(licence, std::regex("\n"), "\r\n");
  EXPECT_EQ(read_text(unpacked() / "LICENSE.txt"), licence);
  for (const char* text : {"HOW-TO-RUN.txt", "THIRD-PARTY-NOTICES.txt"}) {
    const std::string contents = read_text(unpacked() / text);
    EXPECT_FALSE(contents.empty()) << text;
    // The class also matches a line feed, so a blank line written as \n\n is caught as well.
    EXPECT_FALSE(std::regex_search(contents, std::regex("[^\r]\n"))) << text << " has a bare line feed";
  }
}

// Every input file of a link map that put bytes into the image (sections
// other than the import tables), as written in the map.
std::set<std::string> contributing_inputs(const std::string& map_path) {
  std::ifstream in(map_path);
  if (!in) throw std::runtime_error("no link map at " + map_path + ": build it again with make windows");
  // In a GNU ld map an input section is one space, its name, address, size and file. A long name
  // stands alone on its line and the rest follows on the next, hence three patterns. Here the
  // groups are section, size and file; in the continuation they are only size and file. Output
  // sections start in the first column and so match none of them, which keeps their totals from
  // being taken for inputs.
  const std::regex one_line(R"(^ (\.[^ ]+) +0x[0-9a-f]+ +0x([0-9a-f]+) +(.+)$)");
  const std::regex section_only(R"(^ (\.[^ ]+)$)");
  const std::regex continuation(R"(^ +0x[0-9a-f]+ +0x([0-9a-f]+) +(.+)$)");
  std::set<std::string> inputs;
  // Holds a section name for the very next line only. Every branch but the one that sets it clears
  // it, so a name cannot be joined to a size from further down the map.
  std::string pending_section;
  // Debug sections are passed over as well as import tables, by prefix, so .idata$5 counts as
  // .idata. Sizes are hexadecimal without the 0x: 1a0 is 416 bytes and is kept, 0 is dropped. A
  // file that gives several sections is entered once.
  auto take = [&](const std::string& section, const std::string& size, const std::string& file) {
    if (section.rfind(".idata", 0) == 0 || section.rfind(".debug", 0) == 0) return;
    if (std::stoull(size, nullptr, 16) > 0) inputs.insert(file);
  };
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    if (std::regex_match(line, m, one_line)) {
      take(m[1], m[2], m[3]);
      pending_section.clear();
    } else if (std::regex_match(line, m, section_only)) {
      pending_section = m[1];
    } else if (!pending_section.empty() && std::regex_match(line, m, continuation)) {
      take(pending_section, m[1], m[2]);
      pending_section.clear();
    } else {
      pending_section.clear();
    }
  }
  return inputs;
}

// What an input of the link is, and which headings of the notices it needs.
// The first rule that matches decides.
struct NoticeRule {
  const char* input;                  // regex searched in the map's file name
  std::vector<const char*> headings;  // empty: nothing to give notice of
};

// Order matters: the narrow rules for single archive members stand before the general rule for
// their library. libmingwex.a(lib64_libmingwex_a-strtok_r.o) needs two headings, but would need
// only "mingw-w64 runtime" if the general rule came first. The table is built once and returned by
// reference, so that begin() and end() taken from separate calls belong to the same vector.
const std::vector<NoticeRule>& notice_rules() {
  static const std::vector<NoticeRule> rules = {
      // Our own code: LICENSE.txt.
      {R"(tvdemo\.dir/|libtvhost_\w+\.a|\.ltrans\.o$|tvdemo_exe_e?rtr\d+\.o$|\.rc\.res$)", {}},
      // Import stubs of DLLs and the linker's own import tables: no code of anyone's.
      {R"(\.a\((lib\w+?(h|t|s\d+)|\w+_d\d+)\.o\)$|^dll stuff$)", {}},
      {R"(/gcc/x86_64-w64-mingw32/[^/]+/(libgcc\.a|libgcc_eh\.a|libstdc\+\+\.a|crtbegin\.o|crtend\.o))",
       {"GCC runtime libraries"}},
      {R"(libpthread\.a\()", {"winpthreads"}},
      {R"(libmingwex\.a\(lib64_libmingwex_a-(dmisc|dtoa|g_\w+|gdtoa|gethex|gmisc|hd_init|hexnan|misc|qnan|smisc|strtod\w*|strtof|strtopx|sum|ulp)\.o\))",
       {"mingw-w64 runtime", "mingw-w64 runtime: gdtoa"}},
      {R"(libmingwex\.a\(lib64_libmingwex_a-mingw_(pformat|v?[sfn]*printf)\.o\))",
       {"mingw-w64 runtime", "mingw-w64 runtime: gdtoa", "mingw-w64 runtime: printf formatting"}},
      {R"(libmingwex\.a\(lib64_libmingwex_a-strtok_r\.o\))", {"mingw-w64 runtime", "mingw-w64 runtime: strtok_r"}},
      {R"(x86_64-w64-mingw32/lib/(dll)?crt2\.o$|lib(mingw32|mingwex|msvcrt|uuid)\.a\()", {"mingw-w64 runtime"}},
      {R"(SDL2\.dir/objects\.a\(yuv_rgb\.c\.obj\))", {"SDL2 (SDL2.dll)", "SDL2: yuv2rgb"}},
      {R"(SDL2\.dir/objects\.a\(SDL_yuv_sw\.c\.obj\))", {"SDL2 (SDL2.dll)", "SDL2: software YUV conversion"}},
      {R"(SDL2\.dir/objects\.a\([eks]_\w+\.c\.obj\))", {"SDL2 (SDL2.dll)", "SDL2: maths functions"}},
      {R"(SDL2\.dir/objects\.a\()", {"SDL2 (SDL2.dll)"}},
  };
  return rules;
}

TEST(WindowsZip, NoticesCoverEveryStaticPartLinkedIn) {
  const std::string notices = read_text(unpacked() / "THIRD-PARTY-NOTICES.txt");
  for (const char* map : {TVDEMO_LINK_MAP, SDL2_LINK_MAP}) {
    SCOPED_TRACE(map);
    std::set<std::string> inputs;
    ASSERT_NO_THROW(inputs = contributing_inputs(map));
    // Were the patterns to stop matching the map's layout, the set would be empty and the loop
    // below would pass without checking anything.
    ASSERT_GT(inputs.size(), 10u) << "the link map lists almost nothing";
    for (const std::string& input : inputs) {
      const auto rule = std::find_if(notice_rules().begin(), notice_rules().end(), [&](const NoticeRule& r) {
        return std::regex_search(input, std::regex(r.input));
      });
      // An input that no rule knows is a failure, so a newly linked library needs a rule here
      // before the test passes. Going on to the next input lists all the unknown ones in one run.
      if (rule == notice_rules().end()) {
        ADD_FAILURE() << "linked in, and no notice known for it: " << input;
        continue;
      }
      // A heading counts only as a whole line, with a line break on both sides; the same words
      // inside a sentence do not satisfy it. A rule without headings checks nothing.
      for (const char* heading : rule->headings)
        EXPECT_NE(notices.find(std::string("\r\n") + heading + "\r\n"), std::string::npos)
            << "THIRD-PARTY-NOTICES.txt has no \"" << heading << "\" section, needed for " << input;
    }
  }
}

// Reads the program's resources afresh for each test. If reading throws, the fatal failure in
// SetUp keeps the test body from running. find gives null for a resource that is not there, so the
// tests assert on the pointer before they use it.
class WindowsResources : public testing::Test {
 protected:
  void SetUp() override { ASSERT_NO_THROW(resources_ = read_resources(TVDEMO_EXE)); }
  const Resource* find(uint32_t type, uint32_t id) const { return find_resource(resources_, type, id); }
  std::vector<Resource> resources_;
};

// A regex searched in the manifest's text, not a query on parsed XML: attribute order and quoting
// must match, and spacing may vary only where the pattern has \s.
struct ManifestCase {
  const char* what;
  const char* pattern;
};

TEST_F(WindowsResources, ManifestAsksForSharpPixelsNamesWindowsVersionsAndCommonControls) {
  const Resource* manifest = find(kManifest, 1);  // the one Windows reads for a program
  ASSERT_NE(manifest, nullptr) << "no RT_MANIFEST 1 in tvdemo.exe";
  const std::string xml(manifest->data.begin(), manifest->data.end());
  const ManifestCase cases[] = {
      {"per-monitor v2 DPI awareness, per-monitor before it",
       R"(<dpiAwareness xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">PerMonitorV2, PerMonitor</dpiAwareness>)"},
      {"per-monitor DPI awareness for older Windows",
       R"(<dpiAware xmlns="http://schemas.microsoft.com/SMI/2005/WindowsSettings">true/pm</dpiAware>)"},
      {"Windows 7", R"(<supportedOS Id="\{35138b9a-5d96-4fbd-8e2d-a2440225f93a\}"/>)"},
      {"Windows 8", R"(<supportedOS Id="\{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38\}"/>)"},
      {"Windows 8.1", R"(<supportedOS Id="\{1f676c76-80e1-4239-95bb-83d0f6d0da78\}"/>)"},
      {"Windows 10 and 11", R"(<supportedOS Id="\{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a\}"/>)"},
      {"Common Controls 6",
       R"(<dependentAssembly>\s*<assemblyIdentity type="win32" name="Microsoft\.Windows\.Common-Controls" version="6\.0\.0\.0"\s+processorArchitecture="\*" publicKeyToken="6595b64144ccf1df" language="\*"/>)"},
      {"the project's version", "<assemblyIdentity type=\"win32\" name=\"tvhost.tvdemo\" version=\"" TVHOST_VERSION
                                ".0\""},
  };
  for (const ManifestCase& c : cases)
    EXPECT_TRUE(std::regex_search(xml, std::regex(c.pattern))) << "the manifest lacks " << c.what << ":\n" << xml;
  // Position 0 means that nothing, not even white space, comes before the declaration.
  EXPECT_EQ(xml.rfind("<?xml", 0), 0u) << "the manifest does not start with its XML declaration";
}

TEST_F(WindowsResources, VersionNamesTheProductAndTheProjectVersion) {
  const Resource* block = find(kVersion, 1);
  ASSERT_NE(block, nullptr) << "no version resource in tvdemo.exe";
  VersionInfo info;
  ASSERT_NO_THROW(info = parse_version(block->data));
  // The fourth number, the build, is 0, just as the manifest's version is TVHOST_VERSION with .0
  // added; the strings below carry TVHOST_VERSION alone.
  const uint16_t expected[4] = {TVHOST_VERSION_MAJOR, TVHOST_VERSION_MINOR, TVHOST_VERSION_PATCH, 0};
  EXPECT_TRUE(std::equal(expected, expected + 4, info.file_version));
  EXPECT_TRUE(std::equal(expected, expected + 4, info.product_version));
  // Looking up a missing name with [] adds an empty string, so an absent entry fails the
  // comparison instead of throwing.
  EXPECT_EQ(info.strings["ProductName"], "tvhost");
  EXPECT_EQ(info.strings["ProductVersion"], TVHOST_VERSION);
  EXPECT_EQ(info.strings["FileVersion"], TVHOST_VERSION);
  EXPECT_EQ(info.strings["OriginalFilename"], "tvdemo.exe");
  EXPECT_NE(info.strings["FileDescription"].find("chomper"), std::string::npos)
      << "description: " << info.strings["FileDescription"];
}

// One image for each size Explorer and the taskbar ask for, each exactly
// the tool's PNG of the chomper (its own test checks the picture).
TEST_F(WindowsResources, IconIsTheChomperAsTheIconToolDrawsIt) {
  const Resource* group = find(kGroupIcon, 1);
  ASSERT_NE(group, nullptr) << "no icon group 1 in tvdemo.exe";
  std::vector<GroupIconEntry> entries;
  ASSERT_NO_THROW(entries = parse_group_icon(group->data));
  // Entries are compared by position, so the group must hold the sizes in this order. The size
  // check after it is fatal because the loop indexes entries by the same i.
  const std::vector<int> sizes = {16, 24, 32, 48, 64, 256};
  ASSERT_EQ(entries.size(), sizes.size());
  for (size_t i = 0; i < sizes.size(); ++i) {
    const GroupIconEntry& entry = entries[i];
    SCOPED_TRACE("size " + std::to_string(sizes[i]));
    EXPECT_EQ(entry.width, sizes[i] % 256);  // 0 is 256
    EXPECT_EQ(entry.height, sizes[i] % 256);
    const Resource* image = find(kIcon, entry.icon_id);
    ASSERT_NE(image, nullptr) << "the group names icon " << entry.icon_id << ", which is missing";
    EXPECT_EQ(image->data.size(), entry.bytes);
    testx::TempFile png("tvdemo-icon-png");
    std::vector<std::string> command = {TVHOST_ICON_TOOL, "png", png.path(), "--size", std::to_string(sizes[i])};
    std::istringstream bytes(TVHOST_CHOMPER_BYTES);
    // Each comma-separated piece becomes an argument of its own after the size.
    for (std::string byte; std::getline(bytes, byte, ',');) command.push_back(byte);
    ASSERT_EQ(testx::run_command(command), 0) << "the icon tool failed";
    const std::string drawn = png.contents();
    // The stored PNG bytes are compared, not decoded pixels, so the same picture compressed
    // differently would fail too.
    EXPECT_EQ(std::string(image->data.begin(), image->data.end()), drawn)
        << "the embedded icon (" << image->data.size() << " bytes) is not the tool's chomper (" << drawn.size()
        << " bytes)";
  }
}

}  // namespace
}  // namespace wine
