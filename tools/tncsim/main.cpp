// SPDX-License-Identifier: GPL-2.0-or-later
// tncsim: a simulated Kantronics KPC-3 TNC on a pseudo-terminal (see --help).
#include "options.h"
#include "simulator.h"

#include <cstdio>

int main(int argc, char** argv) {
    std::string error;
    const auto options = vektnc::tncsim::ParseOptions(argc, argv, error);
    if (!options) {
        std::fprintf(stderr, "tncsim: %s\n", error.c_str());
        return 2;
    }
    if (options->help || options->version) {
        std::fputs(options->help ? vektnc::tncsim::HelpText : vektnc::tncsim::VersionText().c_str(),
                   stdout);
        return 0;
    }
    return vektnc::tncsim::RunSimulator(*options);
}
