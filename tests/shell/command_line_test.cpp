#include "shell/command_line.h"

#include <gtest/gtest.h>

namespace kopa {
namespace {

using Action = CommandLine::Action;

TEST(CommandLine, PlainStartAndOneFile) {
    EXPECT_EQ(CommandLine::Parse({}).action, Action::Run);
    EXPECT_TRUE(CommandLine::Parse({}).file.empty());
    const CommandLine withFile = CommandLine::Parse({"save.kopa"});
    EXPECT_EQ(withFile.action, Action::Run);
    EXPECT_EQ(withFile.file, "save.kopa");
    // After "--" a name that looks like an option is a file.
    const CommandLine dashed = CommandLine::Parse({"--", "-odd name"});
    EXPECT_EQ(dashed.action, Action::Run);
    EXPECT_EQ(dashed.file, "-odd name");
    EXPECT_EQ(CommandLine::Parse({"-"}).file, "-");
}

TEST(CommandLine, VersionAndHelpWinWhereverTheyStand) {
    EXPECT_EQ(CommandLine::Parse({"--version"}).action, Action::Version);
    EXPECT_EQ(CommandLine::Parse({"file", "--version"}).action, Action::Version);
    EXPECT_EQ(CommandLine::Parse({"--help"}).action, Action::Help);
    EXPECT_EQ(CommandLine::Parse({"-h", "--version"}).action, Action::Help);
    EXPECT_EQ(CommandLine::Parse({"--", "--version"}).action, Action::Run);
    EXPECT_EQ(CommandLine::VersionLine(), "kopa 1.0.0.1");
    EXPECT_EQ(CommandLine::Usage().rfind("Usage: kopa [FILE]\n", 0), 0u);
}

TEST(CommandLine, UnknownOptionsAndExtraFilesAreErrors) {
    const CommandLine unknown = CommandLine::Parse({"--fullscreen"});
    EXPECT_EQ(unknown.action, Action::Error);
    EXPECT_EQ(unknown.error, "unknown option '--fullscreen'");
    const CommandLine two = CommandLine::Parse({"a", "b"});
    EXPECT_EQ(two.action, Action::Error);
    EXPECT_NE(two.error.find("'b'"), std::string::npos);
    EXPECT_TRUE(two.file.empty());
    // The first fault is the one told.
    EXPECT_EQ(CommandLine::Parse({"-x", "-y"}).error, "unknown option '-x'");
}

}  // namespace
}  // namespace kopa
