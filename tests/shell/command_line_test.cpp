/*
 * Feeds argument lists, without the program's name, to the parser and checks the one result object
 * that comes back. Its action says whether to run, print the version or the help, or report an
 * error, and the other fields hold the file, the user-data choice, and the display and platform
 * taken from Qt's options. Most cases turn on how an argument is classed: as an option, as an
 * option's value or as the file.
 */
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
    // A lone dash is a file name, not an option.
    EXPECT_EQ(CommandLine::Parse({"-"}).file, "-");
}

TEST(CommandLine, VersionAndHelpWinWhereverTheyStand) {
    EXPECT_EQ(CommandLine::Parse({"--version"}).action, Action::Version);
    EXPECT_EQ(CommandLine::Parse({"file", "--version"}).action, Action::Version);
    EXPECT_EQ(CommandLine::Parse({"--help"}).action, Action::Help);
    // With both present, the one that comes first decides.
    EXPECT_EQ(CommandLine::Parse({"-h", "--version"}).action, Action::Help);
    // After "--" the same word is just the file to open, so the program runs.
    EXPECT_EQ(CommandLine::Parse({"--", "--version"}).action, Action::Run);
    EXPECT_EQ(CommandLine::VersionLine(), "kopa 1.0.0.1");
    // Searching backwards from position 0 can match at the very start alone, so this fixes the
    // first line and leaves the rest of the text free.
    EXPECT_EQ(CommandLine::Usage().rfind("Usage: kopa [--user-data] [FILE]\n", 0), 0u);
}

TEST(CommandLine, UserDataMovesTheProgressFileNotTheDocument) {
    EXPECT_FALSE(CommandLine::Parse({}).userData);
    EXPECT_FALSE(CommandLine::Parse({"save.kopa"}).userData);
    const CommandLine menu = CommandLine::Parse({"--user-data"});
    EXPECT_EQ(menu.action, Action::Run);
    EXPECT_TRUE(menu.userData);
    EXPECT_TRUE(menu.file.empty());
    // The option may follow the file, and giving it twice is no error.
    const CommandLine withFile = CommandLine::Parse({"doc", "--user-data", "--user-data"});
    EXPECT_EQ(withFile.action, Action::Run);
    EXPECT_TRUE(withFile.userData);
    EXPECT_EQ(withFile.file, "doc");
    // After "--" it is a file name like any other.
    const CommandLine dashed = CommandLine::Parse({"--", "--user-data"});
    EXPECT_FALSE(dashed.userData);
    EXPECT_EQ(dashed.file, "--user-data");
    // A later unknown option turns the whole line into an error, even after a good one.
    EXPECT_EQ(CommandLine::Parse({"--user-data", "--bogus"}).action, Action::Error);
    // The help names the option, the keys and the file.
    const std::string usage = CommandLine::Usage();
    // Looks for fragments, so the wording around them can change without breaking the test.
    for (const char* part : {"--user-data", "$XDG_DATA_HOME/kopa/brb.dat", "~/.local/share/kopa",
                             "D F G H J K", "Enter", "brb.dat      levels cleared"})
        EXPECT_NE(usage.find(part), std::string::npos) << part;
}

TEST(CommandLine, UnknownOptionsAndExtraFilesAreErrors) {
    const CommandLine unknown = CommandLine::Parse({"--fullscreen"});
    EXPECT_EQ(unknown.action, Action::Error);
    EXPECT_EQ(unknown.error, "unknown option '--fullscreen'");
    const CommandLine two = CommandLine::Parse({"a", "b"});
    EXPECT_EQ(two.action, Action::Error);
    // The message names the extra file, not the one accepted before it.
    EXPECT_NE(two.error.find("'b'"), std::string::npos);
    // An error leaves no file behind, although "a" had already been read as one.
    EXPECT_TRUE(two.file.empty());
    // The first fault is the one told.
    EXPECT_EQ(CommandLine::Parse({"-x", "-y"}).error, "unknown option '-x'");
}

// Qt's own options are left to the application object, with one dash or two;
// the display and the platform they name count as a display.
TEST(CommandLine, QtOptionsAreTakenWithTheirValues) {
    // ":71" belongs to the option before it; were it counted as a file, save.kopa would be a
    // second one and an error.
    const CommandLine display = CommandLine::Parse({"-display", ":71", "save.kopa"});
    EXPECT_EQ(display.action, Action::Run);
    EXPECT_EQ(display.display, ":71");
    EXPECT_EQ(display.file, "save.kopa");
    const CommandLine platform = CommandLine::Parse({"--platform", "offscreen"});
    EXPECT_EQ(platform.action, Action::Run);
    EXPECT_EQ(platform.platform, "offscreen");
    EXPECT_TRUE(platform.display.empty());
    // Covers values given as the next argument or after an equals sign, and options without a
    // value. The -session entry also has a file: if "s" were not taken as the value, "s" and "f"
    // would be two files.
    const std::vector<std::vector<std::string>> accepted = {
        {"-style", "fusion"},  {"-style=fusion"}, {"--stylesheet", "a.qss"}, {"-reverse"},
        {"-nograb"},           {"-name", "n"},    {"-geometry", "10x10"},    {"-qwindowtitle", "t"},
        {"-session", "s", "f"}};
    for (const auto& args : accepted) {
        const CommandLine line = CommandLine::Parse(args);
        EXPECT_EQ(line.action, Action::Run) << args[0] << ": " << line.error;
        EXPECT_TRUE(line.display.empty()) << args[0];
    }
    EXPECT_EQ(CommandLine::Parse({"-session", "s", "f"}).file, "f");
    // A value is needed, and a Qt option after "--" is a file's name.
    const CommandLine bare = CommandLine::Parse({"-display"});
    EXPECT_EQ(bare.action, Action::Error);
    EXPECT_EQ(bare.error, "option '-display' needs a value");
    EXPECT_EQ(CommandLine::Parse({"--", "-reverse"}).file, "-reverse");
    // Taking ":1" as the value still leaves two files.
    EXPECT_EQ(CommandLine::Parse({"-display", ":1", "a", "b"}).action, Action::Error);
}

}  // namespace
}  // namespace kopa
