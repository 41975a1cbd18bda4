// SPDX-License-Identifier: GPL-2.0-or-later
// The tone cues: their tones, rests and times, and the call sign keyed in the title box.

#include "help/help_title.h"
#include "keyed_sound.h"
#include "screen/windows.h"
#include "terminal_fixture.h"
#include "tones/tones.h"

#include <functional>
#include <string>
#include <vector>

namespace vektnc {

namespace {
// Every sound starts where the one before ended: nothing else waits in between.
void expectBackToBack(const std::vector<ToneRecord>& played, std::int64_t from) {
    for (const ToneRecord& r : played) {
        EXPECT_EQ(r.startMs, from);
        // Taking the next start from the record itself lets a single gap fail once, not at every
        // sound after it. Records {0, 800, 300} and {300, 0, 100} checked from 0 move `from` to
        // 300, then to 400.
        from = r.startMs + r.milliseconds;
    }
}

class Tones : public TerminalFixture {};
} // namespace

TEST_F(Tones, ElementsAndShortCues) {
    struct Case {
        const char* name;
        std::function<void(Context&)> cue;
        std::vector<ToneRecord> expected;
    };
    // Each record reads start, hertz, milliseconds, with 0 Hz for a rest; starts count from the
    // beginning of the cue.
    const std::vector<Case> cases{
        {"Dit", Dit, {{0, 800, 100}, {100, 0, 100}}},
        {"Dah", Dah, {{0, 800, 300}, {300, 0, 100}}},
        {"LetterGap", LetterGap, {{0, 0, 1000}}},
        {"RisingTones", RisingTones, {{0, 400, 100}, {100, 600, 100}, {200, 800, 100}}},
    };
    for (const Case& c : cases) {
        // One clock serves all the cases and is never reset, so each cue's start is subtracted
        // from its records: Dit takes 200 ms, and Dah's first tone is therefore recorded 200 ms
        // later than Dit's.
        const std::int64_t start = clock.now();
        speaker.clear();
        c.cue(ctx);
        std::vector<ToneRecord> relative = speaker.played();
        for (ToneRecord& r : relative) r.startMs -= start;
        EXPECT_EQ(relative, c.expected) << c.name;
        EXPECT_EQ(clock.now() - start, c.expected.back().startMs + c.expected.back().milliseconds)
            << c.name << " returns when its sound has ended";
    }
}

// Without a sound device every tone shows as a note in the top right corner while it lasts,
// and the corner is put back after; with sound nothing is drawn.
TEST_F(Tones, WithoutSoundEachToneIsSeenInTheCorner) {
    const auto cornerOfEachPicture = [this] {
        std::string corners;
        // One character per painted picture, the last of its top row, so the string's length also
        // tells how many pictures there were.
        for (std::size_t i = 0; i < console.history.size(); ++i)
            corners += console.rowOf(i, 1).back();
        return corners;
    };
    // A marker under the place of the note, so that putting the corner back can be told from
    // merely blanking it.
    ctx.screen.poke(ScreenColumns, 1, '#', 0x07);
    ctx.present();
    RisingTones(ctx);
    ctx.present();
    EXPECT_EQ(cornerOfEachPicture().find('\x0e'), std::string::npos) << "heard: nothing drawn";

    speaker.heard = false;
    speaker.clear();
    // Drops the pictures of the heard run, otherwise their corners would precede the three notes
    // in the string compared below.
    console.history.clear();
    RisingTones(ctx);
    EXPECT_EQ(speaker.played().size(), 3u) << "the tones keep their time";
    ctx.present();
    // Exactly four pictures: one for each of the three tones, with no restored corner painted
    // between them, then the marker again from the present() above.
    EXPECT_EQ(cornerOfEachPicture(), "\x0e\x0e\x0e#");
    EXPECT_EQ(ctx.screen.at(ScreenColumns, 1).attr, 0x07);
}

TEST_F(Tones, CqAndClosingPatterns) {
    struct Case {
        const char* name;
        std::function<void(Context&)> cue;
        std::string keyed;
        std::int64_t lengthMs;
    };
    // The length follows from the elements, each with its 100 ms rest: ClosingTones has four dots
    // of 200 ms and two dashes of 400 ms, 1600 ms in all.
    const Case cases[] = {
        {"CQTones", CQTones, CqKeyed, 4600},
        {"ClosingTones", ClosingTones, "...-.-", 1600},
    };
    for (const Case& c : cases) {
        const std::int64_t start = clock.now();
        speaker.clear();
        c.cue(ctx);
        EXPECT_EQ(KeyedSound(speaker.played()), c.keyed) << c.name;
        expectBackToBack(speaker.played(), start);
        EXPECT_EQ(clock.now() - start, c.lengthMs) << c.name;
    }
}

namespace {
// Records, with every sound, the call sign field of the title box as the operator sees it at
// that moment (the picture last painted).
class WatchingSpeaker : public Speaker {
public:
    // Keeps references only, so the speaker and console passed in must outlive it.
    WatchingSpeaker(FakeSpeaker& inner, const FakeConsole& console)
        : inner_(inner), console_(console) {}
    void tone(unsigned hertz, unsigned ms) override {
        // The field is read before the tone is passed on, so a letter painted only after its first
        // tone would show up here as missing.
        seen.push_back(field());
        inner_.tone(hertz, ms);
    }
    // Rests go through unrecorded, which keeps `seen` in step with the dots and dashes alone.
    void silence(unsigned ms) override { inner_.silence(ms); }
    std::vector<std::string> seen; // one per tone

private:
    std::string field() const {
        std::string field;
        for (int column = 14; column <= 19; ++column) {
            // Cells lie row by row, 80 to a row: column 14 of row 11 is cell 10 * 80 + 13 = 813.
            field.push_back(static_cast<char>(console_.lastCells.at(10 * 80 + column - 1).ch));
        }
        return field;
    }
    FakeSpeaker& inner_;
    const FakeConsole& console_;
};

class Title : public TerminalFixture {
protected:
    // Gives the title something to disturb: a line at the top of the terminal window and colours
    // other than its own, which expectTerminalBack() looks for afterwards.
    void SetUp() override {
        RestoreTerminalWindow(ctx.screen);
        ctx.screen.write("traffic before the title");
        SetColours(ctx.screen, PcColour::LightMagenta, PcColour::Black);
    }
    const Cell& painted(int column, int row) const {
        return console.lastCells.at(static_cast<std::size_t>((row - 1) * 80 + column - 1));
    }
    std::string paintedRow(int row, int from, int to) const {
        std::string text;
        for (int column = from; column <= to; ++column)
            text.push_back(char(painted(column, row).ch));
        return text;
    }
    void expectTerminalBack() {
        EXPECT_EQ(rowText(5), std::string(80, ' ')) << "the terminal window is cleared";
        EXPECT_EQ(rowText(11), std::string(80, ' '));
        EXPECT_EQ(ctx.screen.window().top, 5);
        EXPECT_EQ(ctx.screen.window().bottom, 25);
        // Light magenta (13) on black (0), as SetUp() left it.
        EXPECT_EQ(ctx.screen.textAttr(), 13);
        EXPECT_TRUE(ctx.screen.cursorVisible());
    }
};
} // namespace

TEST_F(Title, QuietShowsTheCallSignAtOnceForThreeSeconds) {
    ctx.state.quiet = true;
    ShowTitle(ctx);
    // Stops here if nothing was painted, since painted() would throw on an empty picture.
    ASSERT_FALSE(console.lastCells.empty());
    EXPECT_TRUE(speaker.played().empty());
    EXPECT_EQ(clock.now(), 3000);

    // Columns 11 to 67 are 57 cells; less a blank and a corner at either end, 53 remain for the
    // edge.
    const std::string edge(53, '\xcd');
    EXPECT_EQ(paintedRow(10, 11, 67), " \xd5" + edge + "\xb8 ");
    EXPECT_EQ(paintedRow(11, 11, 67),
              " \xb3 KORVAN Packet Terminal v7.2a written by KORVAN 1997 \xb3 ");
    EXPECT_EQ(paintedRow(12, 11, 67), " \xd4" + edge + "\xbe ");
    // The low four bits are the foreground and the bits above them the background: 0x13 is cyan
    // (3) on blue (1).
    EXPECT_EQ(painted(12, 10).attr, 0x13) << "edges in cyan on blue";
    EXPECT_EQ(painted(66, 11).attr, 0x13);
    EXPECT_EQ(painted(14, 11).attr, 0x1b) << "call sign in light cyan on blue";
    EXPECT_EQ(painted(30, 11).attr, 0x1b);
    EXPECT_EQ(painted(67, 12).attr >> 4, 1) << "the box's window is cleared in blue";
    // The last picture still holds the box and the traffic line, while rowText(5) below is already
    // blank: the clearing is not yet painted when ShowTitle returns.
    EXPECT_EQ(paintedRow(5, 1, 24), "traffic before the title") << "nothing outside the box";
    expectTerminalBack();
}

TEST_F(Title, KeyedCallSignShowsEachLetterAsItSounds) {
    WatchingSpeaker watching(speaker, console);
    // A context has its own screen, so what SetUp() did to `ctx` does not carry over and the
    // window and colours are set again.
    Context keyed{Platform{console, keys, clock, watching, activity, serial, probes, programs}};
    RestoreTerminalWindow(keyed.screen);
    SetColours(keyed.screen, PcColour::LightMagenta, PcColour::Black);

    ShowTitle(keyed);
    EXPECT_EQ(KeyedSound(speaker.played()), "-.- --- .-. ...- .- -.");
    expectBackToBack(speaker.played(), 0);
    // Dots with their rest take 200 ms and dashes 400 ms, so the six letters last 1000 + 1200 +
    // 800 + 1000 + 600 + 600 = 5200 ms; five letter gaps of 1000 ms make 10200.
    EXPECT_EQ(speaker.played().back().startMs + speaker.played().back().milliseconds, 10200);
    EXPECT_EQ(clock.now(), 10200 + 3000) << "the box stays 3 s after the keying";

    // One entry per tone, 17 in all: K has three elements, so "K" stands three times, and each
    // letter is there from its first element on.
    const std::vector<std::string> expected{
        "K     ", "K     ", "K     ", "KO    ", "KO    ", "KO    ", "KOR   ", "KOR   ", "KOR   ",
        "KORV  ", "KORV  ", "KORV  ", "KORV  ", "KORVA ", "KORVA ", "KORVAN", "KORVAN"};
    EXPECT_EQ(watching.seen, expected);
    // Checked by hand because expectTerminalBack() looks at the screen of `ctx`, not at this one.
    EXPECT_EQ(keyed.screen.window().top, 5);
    EXPECT_EQ(keyed.screen.textAttr(), 13);
    EXPECT_TRUE(keyed.screen.cursorVisible());
}

} // namespace vektnc
