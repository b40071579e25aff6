// A front end with nothing of its own: a picture of its own that it changes
// only where the session's reports say, a clock that wakes late and
// unevenly, keys by letter through the key table. Played through to a clear,
// its picture must be the game's at every step, and the progress saved.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/game_session.h"
#include "progress/progress_codec.h"
#include "scene/key_table.h"
#include "support/file_bytes.h"
#include "support/palette.h"
#include "support/scripted_random.h"
#include "support/temp_dir.h"

namespace kopa {
namespace {

class NullFrontEnd {
  public:
    NullFrontEnd(GameSession& played, int scale)
        : session(played),
          n(scale),
          width(Surface::Width * scale),
          picture(static_cast<std::size_t>(width) * Surface::VisibleHeight * scale, 0x12345678) {}

    // Copies what a report says was drawn, and only that, out of the
    // session's pixels.
    void Show(const GameSession::Report& report) {
        if (report.whole) ++wholes;
        for (const Rect& area : report.drawn) {
            ++areas;
            for (int y = area.top * n; y < area.bottom * n; ++y)
                std::copy_n(session.Pixels() + y * width + area.left * n,
                            (area.right - area.left) * n,
                            picture.begin() + y * width + area.left * n);
        }
        if (report.progress == GameSession::Progress::Saved) ++saves;
    }
    // Wakes when the next tick is due, `late` milliseconds after it.
    bool Wake(double late) {
        const std::optional<double> due = session.NextDue();
        if (!due) return false;
        now = *due + late;
        Show(session.Advance(now));
        return true;
    }
    void Key(char letter) { Show(session.Key(KeyTable::ForLetter(letter), now)); }
    void Enter() { Show(session.Key(KeyTable::ForNamedKey(KeyTable::NamedKey::Enter), now)); }

    // Whether the front end's picture is the session's visible rows.
    bool SameAsGame() const { return std::equal(picture.begin(), picture.end(), session.Pixels()); }
    Colour At(int x, int y) const {
        const std::uint32_t word = picture[static_cast<std::size_t>(y * n) * width + x * n];
        return Rgb((word >> 16) & 0xFF, (word >> 8) & 0xFF, word & 0xFF);
    }

    GameSession& session;
    const int n;
    const int width;
    std::vector<std::uint32_t> picture;
    double now = 0;
    int areas = 0;
    int wholes = 0;
    int saves = 0;
};

class NullFrontEndGame : public ::testing::TestWithParam<int> {};

TEST_P(NullFrontEndGame, PlaysALevelToAClearShowingOnlyWhatWasDrawn) {
    const int quarters = GetParam();
    test::ScriptedRandom random;  // every draw 0: 5 6 5 6 clears level 0
    test::TempDir dir("kopa-null-front");
    const std::string path = (dir / "brb.dat").string();
    GameSession session(random, path, quarters);
    NullFrontEnd front(session, quarters / 4);

    session.Start(0);
    front.Show(session.Last());
    ASSERT_TRUE(front.SameAsGame()) << "the first picture";
    EXPECT_EQ(front.At(5, 5), test::palette::DarkBlue) << "the title's ground";

    // Late by a different amount at every wake, at most a tick and a half:
    // some wakes run two ticks, none is ever lost.
    const double lateness[] = {0, 3, 49, 12, 70, 0, 25, 51, 8, 0, 33};
    int wakes = 0;
    const auto wake = [&] {
        const bool awake = front.Wake(lateness[wakes % std::size(lateness)]);
        ++wakes;
        return awake;
    };
    front.Enter();
    while (session.Controller().Mode() != ControllerMode::Playing) ASSERT_TRUE(wake());
    // D F G H J K are the numbers 1 to 6.
    for (char letter : {'J', 'k', 'J', 'K'}) {
        for (int i = 0; i < 1000; ++i) {
            const GameScene& game = session.Controller().Game();
            if (!game.Track().Moving() && game.Clock().TakesChoice()) break;
            ASSERT_TRUE(wake());
            ASSERT_TRUE(front.SameAsGame()) << "after wake " << wakes;
        }
        front.Key(letter);
    }
    for (int i = 0; i < 2000 && wake(); ++i)
        ASSERT_TRUE(front.SameAsGame()) << "after wake " << wakes;

    EXPECT_EQ(session.NextDue(), std::nullopt) << "asleep on the title screen";
    EXPECT_EQ(session.Controller().Mode(), ControllerMode::Title);
    EXPECT_EQ(front.saves, 1);
    EXPECT_EQ(front.At(5, 5), test::palette::DarkBlue);
    EXPECT_GT(front.areas, wakes / 2);
    EXPECT_LE(front.wholes, 4) << "only the first picture and a new screen are drawn whole";
    const test::Bytes bytes = test::ReadBytes(path);
    const ProgressCodec::Decoded file = ProgressCodec::Decode(bytes.data(), bytes.size());
    ASSERT_EQ(file.verdict, ProgressCodec::Verdict::Sound);
    EXPECT_EQ(file.values.record.clearedLevels, 1);
    EXPECT_EQ(file.values.best[0], 40);
}

INSTANTIATE_TEST_SUITE_P(Session, NullFrontEndGame, ::testing::Values(4, 8),
                         [](const auto& test) { return "Quarters" + std::to_string(test.param); });

}  // namespace
}  // namespace kopa
