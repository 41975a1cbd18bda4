// SPDX-License-Identifier: GPL-2.0-or-later
#include "files/recorder_notice.h"

#include "state/context.h"

#include "screen/notice_line.h"

#include <cstring>

namespace vektnc {

void RecorderNotice(Context& ctx, std::string_view text) {
    WriteNoticeLine(ctx.screen, text, PcColour::LightRed);
}

namespace {
// "what: reason" for an error number.
std::string failureText(std::string_view what, int error) {
    // The view is copied into a string because + does not join a string_view to a literal. The
    // text from strerror is copied at once too, before a later call can overwrite it.
    return std::string(what) + ": " + std::strerror(error);
}
} // namespace

void RecorderFailureNotice(Context& ctx, std::string_view what, int error,
                           std::string_view outcome) {
    RecorderNotice(ctx, "*** " + failureText(what, error) + " - " + std::string(outcome));
}

} // namespace vektnc
