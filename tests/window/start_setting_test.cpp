// SPDX-License-Identifier: MIT
// The window's start gives Xlib's input method an empty table of compose
// sequences; the sketch, and whatever it starts, must find its own setting
// as it was once initwindow has returned.
#include <string>

#include "process.h"
#include "window_under_test.h"

namespace windowtest {
namespace {

struct ComposeCase {
  const char* name;
  const char* setting;  // nullptr: unset
};

class ComposeSetting : public testing::TestWithParam<ComposeCase> {};

TEST_P(ComposeSetting, IsTheSketchsOwnAfterInitwindow) {
  testx::TempFile out("child-out");
  testx::SpawnOptions options;
  options.stdout_path = out.path();
  if (GetParam().setting)
    options.set_env.push_back(std::string("XCOMPOSEFILE=") + GetParam().setting);
  else
    options.unset_env.push_back("XCOMPOSEFILE");
  testx::ChildProcess child({WINDOW_CHILD_PATH, "compose"}, options);
  const auto status = child.wait_for_exit(std::chrono::milliseconds(10000));
  ASSERT_TRUE(status.has_value()) << "the child did not end";
  EXPECT_TRUE(testx::exited_with(*status, 0)) << testx::describe_wait_status(*status);
  EXPECT_EQ(out.contents(),
            std::string("initwindow 0, XCOMPOSEFILE ") + (GetParam().setting ? GetParam().setting : "unset") + "\n");
}

const ComposeCase kComposeCases[] = {{"Unset", nullptr}, {"Users", "/home/player/.XCompose"}};

INSTANTIATE_TEST_SUITE_P(Cases, ComposeSetting, testing::ValuesIn(kComposeCases),
                         [](const testing::TestParamInfo<ComposeCase>& info) { return info.param.name; });

}  // namespace
}  // namespace windowtest
