// SPDX-License-Identifier: GPL-2.0-or-later
#include "tones/tones.h"

#include "state/context.h"
#include "tones/morse.h"

namespace vektnc {

namespace {
// 800 Hz keyed at 12 words per minute: a dit of 100 ms, a dah of three, one dit of space after
// each element.
constexpr unsigned KeyHertz = 800;
constexpr unsigned DitMs = 100;
constexpr unsigned ElementGapMs = 100;
constexpr unsigned LetterGapMs = 1000;
} // namespace

void Dit(Context& ctx) {
    ctx.tone(KeyHertz, DitMs);
    ctx.silence(ElementGapMs);
}

void Dah(Context& ctx) {
    ctx.tone(KeyHertz, 3 * DitMs);
    ctx.silence(ElementGapMs);
}

void LetterGap(Context& ctx) {
    ctx.silence(LetterGapMs);
}

void CQTones(Context& ctx) {
    for (char letter : {'C', 'Q'}) {
        KeyMorseLetter(ctx, letter);
        LetterGap(ctx);
    }
}

// S and K run together: the end-of-contact sign.
void ClosingTones(Context& ctx) {
    KeyMorseLetter(ctx, 'S');
    KeyMorseLetter(ctx, 'K');
}

void RisingTones(Context& ctx) {
    for (unsigned hertz : {400u, 600u, 800u}) ctx.tone(hertz, 100);
}

void CallSignTones(Context& ctx) {
    for (std::size_t i = 0; i < TitleCallSign.size(); ++i) {
        ctx.screen.write(static_cast<std::uint8_t>(TitleCallSign[i]));
        KeyMorseLetter(ctx, TitleCallSign[i]);
        if (i + 1 < TitleCallSign.size()) LetterGap(ctx);
    }
}

} // namespace vektnc
