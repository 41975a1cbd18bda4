// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The callbook server's calls as they travel over its Unix-domain socket, shared by the terminal's
// client and by the samapi server. A call is one function byte (the AL of the resident interface):
//   0  installation check; the server answers the single byte 1.
//   1  lookup, followed by the 14-byte request; the server answers the 164-byte reply.
// A connection may carry any number of calls; any other function byte ends it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vektnc::samapi {

constexpr std::uint8_t InstallCheck = 0;
constexpr std::uint8_t InstalledAnswer = 1;
constexpr std::uint8_t LookupCall = 1;

// The multiplex number used when the SAMAPI variable gives none.
constexpr int DefaultMultiplex = 153;

// Request: byte 0 the command (4, look up), bytes 1-5 zero, bytes 6-13 the callsign (at most 6
// characters) followed by a zero byte.
constexpr std::size_t RequestSize = 14;
using Request = std::array<std::uint8_t, RequestSize>;
constexpr std::uint8_t LookupCommand = 4;
constexpr std::size_t RequestCallsignOffset = 6;
constexpr std::size_t RequestCallsignLength = 6;

// Reply: byte 0 the status, then zero-terminated texts in fixed slots; bytes 1-39 and the bytes
// after the last slot are zero.
constexpr std::size_t ReplySize = 164;
using Reply = std::array<std::uint8_t, ReplySize>;

enum Status : std::uint8_t {
    Found = 0,
    NotFound = 1,
    DatabaseUnavailable = 2, // no callbook, or one that cannot be read
    BadRequest = 3,          // a command other than 4
};

// A text slot: its offset and the longest text it holds (the slot is one byte longer, for the
// terminating zero).
struct Slot {
    std::size_t offset;
    std::size_t maxLength;
};
constexpr Slot CallsignSlot{40, 6};
constexpr Slot OperatorClassSlot{47, 1};
constexpr Slot LastNameSlot{49, 20};
constexpr Slot FirstNameSlot{70, 11};
constexpr Slot MiddleInitialSlot{82, 1};
constexpr Slot StreetSlot{84, 35};
constexpr Slot CitySlot{120, 20};
constexpr Slot StateSlot{141, 2};
constexpr Slot ZipSlot{144, 5};
// The licence's radio service: "HA" an amateur licence, "HV" one with a vanity callsign.
constexpr Slot ServiceCodeSlot{150, 2};

// The request for a callsign as typed: its first 6 characters, case kept.
Request MakeRequest(std::string_view callsign);
// The callsign a request carries: up to its zero byte, at most 6 characters.
std::string RequestCallsign(const Request& request);

// Writes `text` into its slot, cut to the slot's length, and zeroes the rest of the slot.
void PutText(Reply& reply, Slot slot, std::string_view text);
// The text in a slot: up to its zero byte or the slot's maximum length.
std::string GetText(const Reply& reply, Slot slot);

// The number a SAMAPI value names: a positive integer in decimal, or in hexadecimal after '$',
// reduced to its low 8 bits. Nothing for an empty, non-numeric, zero or negative value.
std::optional<int> ParseMultiplex(std::string_view value);
// The multiplex number from the SAMAPI variable's value (null when unset).
int MultiplexNumber(const char* samapiVariable);

// The server's socket for a multiplex number: <runtime dir>/samapi-<n>.sock when the runtime
// directory is an absolute path, else <temp dir>/samapi-<uid>-<n>.sock, the temp directory being
// $TMPDIR when absolute, else /tmp. Null arguments stand for unset variables.
std::string SocketPath(int multiplex, const char* runtimeDir, const char* tempDir, unsigned uid);
// The same from this process's environment and user.
std::string SocketPath(int multiplex);

} // namespace vektnc::samapi
