/*
 * Turns the raw bytes of an AX.25 frame into the fields of a heard frame. The address list is
 * walked first, because its length is not given: only a bit in its last address marks the end, and
 * the control byte is found from there. The kind read from the control byte then decides whether a
 * protocol ID and data follow. Nothing is kept between calls.
 */
#include "platform/soft_tnc/agw_heard.h"

namespace vektnc {

namespace {

constexpr std::size_t AddressSize = 7;
constexpr std::size_t MostAddresses = 10; // destination, source and eight digipeaters

struct Address {
    std::string call;
    std::uint8_t ssidByte;
};

// Characters are stored shifted left by one bit, so 0x82 is `A`; padding spaces are dropped. The
// SSID is in bits 1 to 4 of the seventh byte: 0x64 gives 2 and the call ends in `-2`, while an
// SSID of 0 adds nothing.
Address addressAt(const std::uint8_t* bytes) {
    Address address{{}, bytes[6]};
    for (std::size_t i = 0; i < 6; ++i) {
        const char c = static_cast<char>(bytes[i] >> 1);
        if (c != ' ') address.call.push_back(c);
    }
    const int ssid = (bytes[6] >> 1) & 0x0F;
    if (ssid != 0) {
        address.call.push_back('-');
        address.call.append(std::to_string(ssid));
    }
    return address;
}

// The frame kind and counters of a modulo-8 control byte.
void readControl(std::uint8_t control, kpc3::HeardFrame& frame) {
    using kpc3::FrameKind;
    frame.pollFinal = (control & 0x10) != 0;
    // A clear lowest bit is an information frame. 0x74, for example, has N(S) 2, the poll bit set
    // and N(R) 3.
    if ((control & 0x01) == 0) {
        frame.kind = FrameKind::I;
        frame.ns = (control >> 1) & 7;
        frame.nr = (control >> 5) & 7;
        return;
    }
    if ((control & 0x03) == 0x01) {
        static constexpr FrameKind Supervisory[] = {FrameKind::Rr, FrameKind::Rnr, FrameKind::Rej,
                                                    FrameKind::Srej};
        // The two bits index the table in the order of their codes: 0x01 is RR, 0x05 RNR, 0x09 REJ
        // and 0x0D SREJ.
        frame.kind = Supervisory[(control >> 2) & 3];
        frame.nr = (control >> 5) & 7;
        return;
    }
    // The poll/final bit is masked out, so a SABM matches as 0x2F whether it came as 0x2F or 0x3F.
    switch (control & ~0x10) {
    case 0x03: frame.kind = FrameKind::Ui; break;
    case 0x2F: frame.kind = FrameKind::Sabm; break;
    case 0x6F: frame.kind = FrameKind::Sabme; break;
    case 0x43: frame.kind = FrameKind::Disc; break;
    case 0x0F: frame.kind = FrameKind::Dm; break;
    case 0x63: frame.kind = FrameKind::Ua; break;
    case 0x87: frame.kind = FrameKind::Frmr; break;
    case 0xAF: frame.kind = FrameKind::Xid; break;
    case 0xE3: frame.kind = FrameKind::Test; break;
    default: frame.kind = FrameKind::Other; break;
    }
}

} // namespace

std::optional<kpc3::HeardFrame> DecodeHeardFrame(std::span<const std::uint8_t> frame) {
    std::size_t count = 0;
    while (true) {
        // Checked before the address is read, so a frame that ends early, or has no end mark
        // within ten addresses, is turned down without reading past its bytes.
        if ((count + 1) * AddressSize > frame.size() || count == MostAddresses) return std::nullopt;
        const bool last = (frame[count * AddressSize + 6] & 0x01) != 0;
        ++count;
        if (last) break;
    }
    // Destination, source and a control byte are the least accepted: 15 bytes.
    if (count < 2 || count * AddressSize >= frame.size()) return std::nullopt;

    kpc3::HeardFrame heard;
    const Address to = addressAt(frame.data());
    const Address from = addressAt(frame.data() + AddressSize);
    heard.to = to.call;
    heard.from = from.call;
    const bool toC = (to.ssidByte & 0x80) != 0, fromC = (from.ssidByte & 0x80) != 0;
    // Version 2 sets the top bit in just one of the two addresses: the destination's for a
    // command, the source's for a response. Equal bits mean the older version, whose frames count
    // as commands here.
    heard.version2 = toC != fromC;
    heard.command = !heard.version2 || toC;
    for (std::size_t i = 2; i < count; ++i) {
        const Address digi = addressAt(frame.data() + i * AddressSize);
        // In a digipeater's address the top bit says that it has already repeated the frame.
        heard.via.push_back({digi.call, (digi.ssidByte & 0x80) != 0});
    }

    std::size_t at = count * AddressSize;
    readControl(frame[at++], heard);
    if (heard.kind == kpc3::FrameKind::I || heard.kind == kpc3::FrameKind::Ui) {
        // A frame that stops after its control byte is still accepted; its PID keeps the default
        // and its data is empty.
        if (at < frame.size()) heard.pid = frame[at++];
    }
    if (heard.kind == kpc3::FrameKind::I || heard.kind == kpc3::FrameKind::Ui ||
        heard.kind == kpc3::FrameKind::Frmr || heard.kind == kpc3::FrameKind::Xid ||
        heard.kind == kpc3::FrameKind::Test)
        heard.data.assign(reinterpret_cast<const char*>(frame.data() + at), frame.size() - at);
    return heard;
}

} // namespace vektnc
