/*
 * Exercises a single board square through its public calls: what each kind writes into it, how
 * links lead to neighbours and set connectors, when points are paid, and when it draws. Expected
 * contents travel as Look values, with the kind and style turned into plain numbers. Drawing is
 * checked as text, because the recording surface logs each call as a string and Fill and Text
 * build the matching strings. Every test makes its own squares, so the constant captions are all
 * the tests share.
 */
#include "board/square.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/numbers.h"
#include "support/recording_surface.h"

namespace kopa {
namespace {

// Captions, Shift-JIS.
const std::string Furi = "\x82\xD3\x82\xE8";           // ふり
const std::string Dashi = "\x82\xBE\x82\xB5";          // だし
const std::string Agari = "\x82\xA0\x82\xAA\x82\xE8";  // あがり
// Joined directly after the decimal amount to form a first line, so Advance 5 reads "5" + Tsu; Kai
// serves Rest in the same way.
const std::string Tsu = "\x82\xC2";                    // つ
const std::string Susumu = "\x90\x69\x82\xDE";         // 進む
const std::string Modoru = "\x96\xDF\x82\xE9";         // 戻る
const std::string Kai = "\x89\xF1";                    // 回
const std::string Yasumi = "\x8B\x78\x82\xDD";         // 休み
const std::string Taijou = "\x91\xDE\x8F\xEA";         // 退場

// What a square holds besides its position, links and connectors.
struct Look {
    std::string line1;
    std::string line2;
    int twoLines;
    // Style and kind are kept apart because the square stores both, though in every case below
    // SetKind gives them the same number.
    int style;
    int kind;
    int amount;
    int points;
};

// The values are matched to the fields of Look by position. Five of them are ints in a row, so a
// changed order would still compile and compare the wrong things.
Look LookOf(const Square& s) {
    return {s.Line1(),  s.Line2(), s.TwoLines(), test::Number(s.Style()), test::Number(s.Kind()),
            s.Amount(), s.Points()};
}

// Uses EXPECT rather than ASSERT, so one failure still shows every field that differs. Failures
// carry the lines of this helper, which is why callers that loop set a SCOPED_TRACE naming the
// case.
void ExpectLook(const Square& s, const Look& want) {
    EXPECT_EQ(s.Line1(), want.line1);
    EXPECT_EQ(s.Line2(), want.line2);
    EXPECT_EQ(s.TwoLines(), want.twoLines);
    EXPECT_EQ(test::Number(s.Style()), want.style);
    EXPECT_EQ(test::Number(s.Kind()), want.kind);
    EXPECT_EQ(s.Amount(), want.amount);
    EXPECT_EQ(s.Points(), want.points);
}

TEST(Square, NewSquareIsAnUnlinkedBlankAtTheOrigin) {
    Square s;
    EXPECT_EQ(s.X(), 0);
    EXPECT_EQ(s.Y(), 0);
    EXPECT_EQ(s.Line1(), "");
    EXPECT_EQ(s.Line2(), "");
    EXPECT_FALSE(s.TwoLines());
    EXPECT_EQ(s.Style(), SquareKind::Blank);
    EXPECT_EQ(s.Kind(), SquareKind::Blank);
    EXPECT_EQ(s.Next(), nullptr);
    EXPECT_EQ(s.Prev(), nullptr);
    for (int side = 0; side < 4; ++side) EXPECT_FALSE(s.Connector(side));
    EXPECT_FALSE(s.Valid());
}

// Every kind is set on a square that was an Advance 5 square, so that the
// fields a kind leaves alone show the old values.
TEST(Square, SetKindStoresCaptionAmountAndPointsOfEachKind) {
    struct Case {
        SquareKind kind;
        int amount;
        Look want;
    };
    // Advance is worth twice its amount, hence 10 points for 5.
    const Look before = {"5" + Tsu, Susumu, 1, 4, 4, 5, 10};  // Advance
    // Only Advance, Back and Rest store the amount passed in; the other kinds keep the old 5
    // although 3 or another number is given. Points follow from the amount: Advance 7 gives 14,
    // Back 12 gives 12, Rest 2 gives -4, while Blank is a flat -2. Void keeps both captions, and
    // Goal and KnockOut replace only the first line, so the old Susumu stays in the second with
    // the two-line flag at 0.
    const std::vector<Case> cases = {
        {SquareKind::Void, 3, {"5" + Tsu, Susumu, 1, 0, 0, 5, 0}},
        {SquareKind::Blank, 3, {"", "", 1, 1, 1, 5, -2}},
        {SquareKind::Start, 3, {Furi, Dashi, 1, 2, 2, 5, 0}},
        {SquareKind::Goal, 3, {Agari, Susumu, 0, 3, 3, 5, 0}},
        {SquareKind::Advance, 3, {"3" + Tsu, Susumu, 1, 4, 4, 3, 6}},
        {SquareKind::Advance, 7, {"7" + Tsu, Susumu, 1, 4, 4, 7, 14}},
        {SquareKind::Back, 2, {"2" + Tsu, Modoru, 1, 5, 5, 2, 2}},
        {SquareKind::Back, 12, {"12" + Tsu, Modoru, 1, 5, 5, 12, 12}},
        {SquareKind::Rest, 1, {"1" + Kai, Yasumi, 1, 6, 6, 1, -2}},
        {SquareKind::Rest, 2, {"2" + Kai, Yasumi, 1, 6, 6, 2, -4}},
        {SquareKind::KnockOut, 3, {Taijou, Susumu, 0, 7, 7, 5, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " amount " << c.amount);
        Square s;
        s.SetKind(SquareKind::Advance, 5);
        ExpectLook(s, before);
        s.SetKind(c.kind, c.amount);
        ExpectLook(s, c.want);
    }
}

TEST(Square, SetKindLeavesPositionLinksConnectorsAndValidFlag) {
    Square a, b, s;
    a.SetPosition(100, 30);
    b.SetPosition(30, 100);
    s.SetPosition(30, 30);
    // The next square lies 70 to the right and the previous one 70 below, so exactly Right and
    // Down are set before the kinds change.
    s.Link(&a, &b);
    s.SetValid(true);
    for (int kind = 0; kind < SquareKindCount; ++kind) {
        SCOPED_TRACE(kind);
        s.SetKind(test::As<SquareKind>(kind), 2);
        EXPECT_EQ(s.X(), 30);
        EXPECT_EQ(s.Y(), 30);
        EXPECT_EQ(s.Next(), &a);
        EXPECT_EQ(s.Prev(), &b);
        EXPECT_TRUE(s.Connector(Square::Right));
        EXPECT_TRUE(s.Connector(Square::Down));
        EXPECT_FALSE(s.Connector(Square::Up));
        EXPECT_FALSE(s.Connector(Square::Left));
        // Since a new kind does not reset the flag, and a valid square renders nothing, code that
        // changes the kind of a drawn square has to invalidate it as well.
        EXPECT_TRUE(s.Valid());
    }
}

TEST(Square, KindOutsideTheTableChangesNothing) {
    // KnockOut is 7, so 8 is the first number past the kinds. A lookup that wrapped 8 or -8 modulo
    // 8 would land on Void and show up here.
    for (int kind : {8, -1, 100, -8}) {
        SCOPED_TRACE(kind);
        Square s;
        // Rest 2 holds amount 2 and points -4, so a stray write of the 4 passed below would be
        // seen.
        s.SetKind(SquareKind::Rest, 2);
        const Look before = LookOf(s);
        s.SetKind(test::As<SquareKind>(kind), 4);
        ExpectLook(s, before);
    }
}

TEST(Square, TakePointsPaysPushSquaresOnceAndTheOthersEveryTime) {
    struct Case {
        SquareKind kind;
        int amount;
        int first;
        int later;
    };
    const Case cases[] = {
        {SquareKind::Advance, 3, 6, 0}, {SquareKind::Back, 2, 2, 0},
        {SquareKind::Rest, 1, -2, -2},  {SquareKind::Rest, 2, -4, -4},
        {SquareKind::Blank, 0, -2, -2}, {SquareKind::Start, 0, 0, 0},
        {SquareKind::Goal, 0, 0, 0},    {SquareKind::KnockOut, 0, 0, 0},
        {SquareKind::Void, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Square s;
        s.SetKind(c.kind, c.amount);
        // TakePoints changes the square, so the order of the calls matters: the second shows that
        // a push square has dropped to 0, the third that the value then stays put.
        EXPECT_EQ(s.TakePoints(), c.first);
        EXPECT_EQ(s.TakePoints(), c.later);
        EXPECT_EQ(s.TakePoints(), c.later);
    }
}

TEST(Square, SettingThePushKindAgainRestoresItsPoints) {
    Square s;
    s.SetKind(SquareKind::Advance, 3);
    s.TakePoints();
    // Kind and amount are the same as before, yet the points must be written anew: 2 * 3 = 6 after
    // the first payment left 0. An early return for an unchanged kind would break this.
    s.SetKind(SquareKind::Advance, 3);
    EXPECT_EQ(s.TakePoints(), 6);
}

TEST(Square, LinkSetsOneConnectorTowardEachNeighbour) {
    struct Case {
        int nx, ny;  // the neighbour's position; the square stands at (100, 100)
        int flag;    // the connector expected, -1 for none
    };
    // The horizontal difference decides first: a neighbour at (170, 30) is both right and up but
    // sets Right alone, and (30, 170) sets Left alone. Only with equal x does y choose Up or Down,
    // and an equal position sets nothing. With -1 no side matches, so all four are expected to be
    // 0.
    const Case cases[] = {
        {170, 100, Square::Right}, {30, 100, Square::Left}, {100, 170, Square::Down},
        {100, 30, Square::Up},     {100, 100, -1},          {170, 30, Square::Right},
        {30, 170, Square::Left},
    };
    for (const Case& c : cases) {
        for (bool asNext : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.nx << "," << c.ny << (asNext ? " next" : " prev"));
            Square s, other;
            s.SetPosition(100, 100);
            other.SetPosition(c.nx, c.ny);
            if (asNext)
                s.Link(&other, nullptr);
            else
                s.Link(nullptr, &other);
            for (int side = 0; side < 4; ++side)
                EXPECT_EQ(s.Connector(side), side == c.flag ? 1 : 0);
            EXPECT_EQ(s.Next(), asNext ? &other : nullptr);
            EXPECT_EQ(s.Prev(), asNext ? nullptr : &other);
            // Link marks connectors on the square it is called on, not on the neighbour, so a
            // joined pair needs a call on each side.
            for (int side = 0; side < 4; ++side) EXPECT_FALSE(other.Connector(side));
        }
    }
}

TEST(Square, LinkAddsConnectorsAndNeverClearsThem) {
    Square s, up, left, right;
    s.SetPosition(100, 100);
    up.SetPosition(100, 30);
    left.SetPosition(30, 100);
    right.SetPosition(170, 100);
    s.Link(&up, &left);
    // Both links are replaced, the null one included, so Prev becomes null. The connectors Up and
    // Left from the first call remain, which is why a square moved to new neighbours needs
    // ClearConnectors.
    s.Link(&right, nullptr);
    EXPECT_TRUE(s.Connector(Square::Up));
    EXPECT_TRUE(s.Connector(Square::Left));
    EXPECT_TRUE(s.Connector(Square::Right));
    EXPECT_FALSE(s.Connector(Square::Down));
    EXPECT_EQ(s.Next(), &right);
    EXPECT_EQ(s.Prev(), nullptr);
    s.ClearConnectors();
    for (int side = 0; side < 4; ++side) EXPECT_FALSE(s.Connector(side));
    EXPECT_EQ(s.Next(), &right);
}

TEST(Square, NeighbourAndOffsetFollowTheLinksAndStopAtTheEnds) {
    Square first, middle, last;
    first.SetPosition(30, 30);
    middle.SetPosition(100, 30);
    last.SetPosition(100, 100);
    first.Link(&middle, nullptr);
    middle.Link(&last, &first);
    last.Link(nullptr, &middle);

    EXPECT_EQ(middle.Neighbour(Direction::Forward), &last);
    EXPECT_EQ(middle.Neighbour(Direction::Backward), &first);
    EXPECT_EQ(middle.Neighbour(test::As<Direction>(2)), &last);  // taken modulo 2
    EXPECT_EQ(middle.Neighbour(test::As<Direction>(3)), &first);
    // At an end of the track the square itself comes back instead of null, so a caller can follow
    // the result without a check.
    EXPECT_EQ(first.Neighbour(Direction::Backward), &first);
    EXPECT_EQ(last.Neighbour(Direction::Forward), &last);

    auto offset = [](const Square& s, Direction towards) {
        const Point p = s.OffsetTo(towards);
        return std::pair{p.x, p.y};
    };
    // The offset is the neighbour's position minus the square's own: (100, 100) - (100, 30) = (0,
    // 70).
    EXPECT_EQ(offset(middle, Direction::Forward), std::pair(0, 70));
    EXPECT_EQ(offset(middle, Direction::Backward), std::pair(-70, 0));
    EXPECT_EQ(offset(first, Direction::Forward), std::pair(70, 0));
    EXPECT_EQ(offset(first, Direction::Backward), std::pair(0, 0));
    EXPECT_EQ(offset(last, Direction::Forward), std::pair(0, 0));
    // Unlike Neighbour, OffsetTo does not wrap the direction: 2 leads to the last square there but
    // gives a zero offset here.
    EXPECT_EQ(offset(middle, test::As<Direction>(2)), std::pair(0, 0));
    EXPECT_EQ(offset(middle, test::As<Direction>(-1)), std::pair(0, 0));
}

TEST(Square, InvalidateNeighboursClearsTheSquareAndItsLinkedOnesOnly) {
    Square squares[5];
    for (int i = 0; i < 5; ++i) squares[i].SetPosition(30 + 70 * i, 30);
    // Squares 1 to 3 get links both ways, so a clearing that travelled further than one step from
    // the middle would reach 0 or 4.
    for (int i = 1; i < 4; ++i) squares[i].Link(&squares[i + 1], &squares[i - 1]);
    for (Square& s : squares) s.SetValid(true);
    squares[2].InvalidateNeighbours();
    EXPECT_TRUE(squares[0].Valid());
    EXPECT_FALSE(squares[1].Valid());
    EXPECT_FALSE(squares[2].Valid());
    EXPECT_FALSE(squares[3].Valid());
    EXPECT_TRUE(squares[4].Valid());

    // With both links null, only the square's own flag is there to clear.
    Square alone;
    alone.SetValid(true);
    alone.InvalidateNeighbours();
    EXPECT_FALSE(alone.Valid());
}

// Has to agree with the recording surface's wording character by character, since whole strings
// are compared.
std::string Fill(int l, int t, int r, int b, const char* colour) {
    return "fill " + std::to_string(l) + " " + std::to_string(t) + " " + std::to_string(r) + " " +
           std::to_string(b) + " " + colour;
}

// The caption comes last, so an empty one leaves the string ending in the space after the font
// number.
std::string Text(int l, int t, int r, int b, const char* fg, const char* bg,
                 const std::string& text) {
    // Centred (1) in the default font (0).
    return "drawtext " + std::to_string(l) + " " + std::to_string(t) + " " + std::to_string(r) +
           " " + std::to_string(b) + " 1 " + fg + " " + bg + " 0 " + text;
}

// How each kind of square looks, its stubs and captions, is held by the
// recorded play screens (tests/pixels), which show every kind.
TEST(Square, DrawsOnceUntilInvalidated) {
    Square s, right;
    s.SetPosition(100, 100);
    right.SetPosition(170, 100);
    s.Link(&right, nullptr);
    s.SetKind(SquareKind::Advance, 3);
    EXPECT_FALSE(test::RenderCalls(s, 0, 600).empty());
    EXPECT_TRUE(s.Valid());
    EXPECT_TRUE(test::RenderCalls(s, 0, 600).empty());
    // Rendering had set the flag and so silenced the second call; clearing it must bring back the
    // full set of draw calls.
    s.Invalidate();
    EXPECT_EQ(test::RenderCalls(s, 0, 600), test::DrawCalls(s, 0, 600));
}

TEST(Square, BlankAfterAPushSquareKeepsTwoEmptyLines) {
    Square s;
    s.SetKind(SquareKind::Advance, 3);
    // Blank empties both captions but leaves the two-line flag of the Advance square at 1, so two
    // empty texts are drawn, in the rows 10 to 30 and 30 to 50.
    s.SetKind(SquareKind::Blank, 0);
    test::RecordingSurface surface;
    s.Render(surface, 0, 0);
    // The order counts: the white 60 by 60 face covers the middle of the black fill and leaves a
    // border of 5 on each side.
    const std::vector<std::string> want = {
        Fill(-5, -5, 65, 65, "000000"),
        Fill(0, 0, 60, 60, "FFFFFF"),
        Text(0, 10, 60, 30, "000000", "FFFFFF", ""),
        Text(0, 30, 60, 50, "000000", "FFFFFF", ""),
    };
    EXPECT_EQ(surface.calls, want);
}

}  // namespace
}  // namespace kopa
