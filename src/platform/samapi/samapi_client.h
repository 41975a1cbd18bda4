// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The terminal's side of the callbook server: the two calls over the server's socket (see
// samapi_wire.h). Only a server run by this same user is believed; any other answer counts as
// no server.

#include "platform/samapi/samapi_wire.h"

#include <chrono>
#include <optional>

namespace vektnc::samapi {

constexpr std::chrono::milliseconds InstallTimeout{200};
constexpr std::chrono::milliseconds LookupTimeout{1000};

// True when a server answers the installation check on the multiplex number's socket within the
// time-out.
bool Installed(int multiplex, std::chrono::milliseconds timeout = InstallTimeout);

// The server's reply to a lookup, or nothing when no server answered in time.
std::optional<Reply> Lookup(int multiplex, const Request& request,
                            std::chrono::milliseconds timeout = LookupTimeout);

} // namespace vektnc::samapi
