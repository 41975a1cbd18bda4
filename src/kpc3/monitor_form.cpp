// SPDX-License-Identifier: GPL-2.0-or-later
#include "kpc3/monitor_form.h"

#include "text/text_case.h"

namespace vektnc::kpc3 {

namespace {
// Turns a heard frame into the monitor's header line, or into nothing when the MCOM and MRESP
// switches hide it. MonitorHeader() first asks shownWhen() which switches the kind of frame needs,
// then joins the calls, the path from PathText() and, with MCOM, the tag from tagText(). No state
// is kept between frames, so the answer depends on the arguments alone.
enum class Shown { Always, WithMcom, WithMresp, Never };

Shown shownWhen(FrameKind kind) {
    switch (kind) {
    case FrameKind::Ui:
    case FrameKind::I: return Shown::Always;
    case FrameKind::Sabm:
    case FrameKind::Sabme:
    case FrameKind::Disc:
    case FrameKind::Dm:
    case FrameKind::Ua:
    case FrameKind::Frmr: return Shown::WithMcom;
    case FrameKind::Rr:
    case FrameKind::Rnr:
    case FrameKind::Rej:
    case FrameKind::Srej: return Shown::WithMresp;
    case FrameKind::Xid:
    case FrameKind::Test:
    case FrameKind::Other: return Shown::Never;
    }
    return Shown::Never;
}

// What goes between the brackets: a command's letters upper case, a response's lower case for
// the supervisory frames, with N(R); an I frame with N(S), and N(R) with MRESP.
std::string tagText(const HeardFrame& frame, bool mresp) {
    const auto number = [](std::string& text, int n) {
        if (n >= 0) text.append(std::to_string(n));
    };
    std::string name;
    switch (frame.kind) {
    case FrameKind::Ui: return "UI";
    case FrameKind::I:
        name = "I";
        number(name, frame.ns);
        if (mresp) number(name, frame.nr);
        return name;
    case FrameKind::Sabm:
    case FrameKind::Sabme: return "C";
    case FrameKind::Disc: return "D";
    case FrameKind::Dm: return "DM";
    case FrameKind::Ua: return "UA";
    case FrameKind::Frmr: return "FRMR";
    default: break;
    }
    // Only the four supervisory kinds may get this far. MonitorHeader() turns XID, TEST and other
    // frames away first; here they would be tagged SREJ.
    name = frame.kind == FrameKind::Rr    ? "RR"
           : frame.kind == FrameKind::Rnr ? "RNR"
           : frame.kind == FrameKind::Rej ? "REJ"
                                          : "SREJ";
    // Lower-casing comes before the number is added, because the shift from 'A' to 'a' is right
    // for letters only: RR turns into rr, then rr1.
    if (frame.version2 && !frame.command)
        for (char& c : name) c = static_cast<char>(c - 'A' + 'a');
    number(name, frame.nr);
    return name;
}
} // namespace

std::string PathText(const Path& via) {
    // One past the end stands for no repeated digipeater, so no entry gets the star.
    std::size_t last = via.size();
    for (std::size_t i = 0; i < via.size(); ++i)
        if (via[i].repeated) last = i;
    std::string text;
    for (std::size_t i = 0; i < via.size(); ++i) {
        if (i > 0) text += ',';
        text += UpperCase(via[i].call);
        if (i == last) text += '*';
    }
    return text;
}

std::optional<std::string> MonitorHeader(const HeardFrame& frame, bool mcom, bool mresp) {
    const Shown shown = shownWhen(frame.kind);
    if (shown == Shown::Never || (shown == Shown::WithMcom && !mcom) ||
        (shown == Shown::WithMresp && !(mcom && mresp)))
        return std::nullopt;
    std::string header = UpperCase(frame.from);
    header += '>';
    header += UpperCase(frame.to);
    if (!frame.via.empty()) {
        header += ',';
        header += PathText(frame.via);
    }
    if (mcom) {
        header += frame.version2 ? " <<" : " <";
        header += tagText(frame, mresp);
        header += frame.version2 ? ">>" : ">";
    }
    header += ':';
    return header;
}

} // namespace vektnc::kpc3
