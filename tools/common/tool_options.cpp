// SPDX-License-Identifier: GPL-2.0-or-later
#include "tool_options.h"

namespace vektnc::tools {

void RestartOptions() {
    optind = 0;
    opterr = 0;
}

std::string OptionAsWritten(char* const* args) {
    // Before its value when that came as the next argument.
    const std::string_view given =
        args[optind - (optarg != nullptr && optarg == args[optind - 1] ? 2 : 1)];
    return std::string(given.substr(0, given.find('=')));
}

std::string OptionFault(int result, char* const* args, std::string_view quote) {
    const std::string option = OptionAsWritten(args);
    if (result == ':') return option + " needs a value";
    // An unknown option, or a flag given a value (which getopt names in optopt).
    if (!option.starts_with("--"))
        return std::string("unknown option ")
            .append(quote)
            .append(1, '-')
            .append(1, static_cast<char>(optopt))
            .append(quote);
    if (optopt != 0) return option + " takes no value";
    return std::string("unknown option ").append(quote).append(option).append(quote);
}

std::string VersionText(std::string_view program) {
    return std::string(program).append(" (VEKTNC) ").append(VEKTNC_VERSION).append("\n");
}

} // namespace vektnc::tools
