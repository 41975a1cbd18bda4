// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// `samapi serve`: answers the installation check and lookups on the multiplex number's socket
// until SIGTERM, SIGINT or SIGHUP.

#include <string>

namespace vektnc::samapi {

// The program's exit code: 0 after a signal ended it, 1 when it could not start.
int Serve(int multiplex, const std::string& dbPath);

} // namespace vektnc::samapi
