// SPDX-License-Identifier: GPL-2.0-or-later
#include "kiss/kiss.h"

namespace vektnc {

namespace {

// Wraps frames for a KISS TNC and unwraps its byte stream. A frame stands between FEND bytes, and
// appendEscaped replaces a FEND or FESC inside it with a two-byte sequence, so that a FEND can
// only mean a boundary. KissDecoder undoes this byte by byte and keeps its state between push
// calls, so a frame may arrive in pieces. Its sink gets only complete data frames for its own
// port; those dropped for a bad escape, length, type or port are counted.
void appendEscaped(std::string_view bytes, std::string& out) {
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == KissFend) {
            out += static_cast<char>(KissFesc);
            out += static_cast<char>(KissTfend);
        } else if (byte == KissFesc) {
            out += static_cast<char>(KissFesc);
            out += static_cast<char>(KissTfesc);
        } else {
            out += c;
        }
    }
}

char typeByte(unsigned port, KissCommand command) {
    return static_cast<char>(((port & KissMaxPort) << 4) | static_cast<unsigned>(command));
}

} // namespace

void AppendKissFrame(unsigned port, std::string_view frame, std::string& out) {
    out += static_cast<char>(KissFend);
    // The type byte is escaped too: port 12 with the data command gives 0xC0, which is FEND
    // itself.
    const char type = typeByte(port, KissCommand::Data);
    appendEscaped(std::string_view(&type, 1), out);
    appendEscaped(frame, out);
    out += static_cast<char>(KissFend);
}

void AppendKissCommand(unsigned port, KissCommand command, std::uint8_t value, std::string& out) {
    out += static_cast<char>(KissFend);
    const char bytes[2] = {typeByte(port, command), static_cast<char>(value)};
    appendEscaped(std::string_view(bytes, 2), out);
    out += static_cast<char>(KissFend);
}

void KissDecoder::push(std::string_view bytes, const FrameSink& sink) {
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == KissFend) {
            if (inFrame_) finish(sink);
            // One FEND both ends a frame and starts the next, so two frames may share it; finish
            // ignores the empty frames that repeated FENDs make.
            inFrame_ = true;
            escaped_ = false;
            broken_ = false;
            frame_.clear();
            continue;
        }
        if (!inFrame_ || broken_) continue; // between frames, or the rest of a dropped one
        char value = c;
        if (escaped_) {
            escaped_ = false;
            if (byte == KissTfend) {
                value = static_cast<char>(KissFend);
            } else if (byte == KissTfesc) {
                value = static_cast<char>(KissFesc);
            } else {
                ++counters_.badEscape;
                broken_ = true;
                continue;
            }
        } else if (byte == KissFesc) {
            escaped_ = true;
            continue;
        }
        // Tested before adding, so frame_ never grows past maxFrame_ + 1 bytes. A broken frame is
        // counted once, where it breaks, and skipped up to the next FEND.
        if (frame_.size() > maxFrame_) { // the type byte and the longest frame are there
            ++counters_.tooLong;
            broken_ = true;
            continue;
        }
        frame_ += value;
    }
}

void KissDecoder::finish(const FrameSink& sink) {
    if (broken_ || frame_.empty()) return;
    if (escaped_) { // FESC right before FEND
        ++counters_.badEscape;
        return;
    }
    const auto type = static_cast<unsigned char>(frame_[0]);
    if ((type & 0x0F) != static_cast<unsigned>(KissCommand::Data)) {
        ++counters_.notData;
        return;
    }
    if ((type >> 4) != port_) {
        ++counters_.otherPort;
        return;
    }
    if (frame_.size() == 1) return; // an empty data frame carries nothing
    // The view points into frame_, which push clears right after this, so the sink must copy what
    // it wants to keep.
    sink(std::string_view(frame_).substr(1));
}

} // namespace vektnc
