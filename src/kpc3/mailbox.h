// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The TNC's personal mailbox (MYCALL-1) with two messages to start with. Answers are whole
// lines ending in CR LF.

#include <string>
#include <string_view>
#include <vector>

namespace vektnc::kpc3 {

class Mailbox {
public:
    explicit Mailbox(const std::string& owner);

    // What follows the connect report when the operator connects to the mailbox.
    std::string banner() const;
    std::string prompt() const;
    std::string list() const;
    std::string read(std::string_view number) const;
    std::string kill(std::string_view number);
    // One line typed in a mailbox session; `bye` is set when it ends the session.
    std::string command(std::string_view line, bool& bye, const std::string& justHeard);
    // A message number as the commands take it: digits only.
    static bool isNumber(std::string_view text);

private:
    struct Message {
        int number;
        std::string to, from, date, subject;
        std::vector<std::string> body;
    };
    const Message* find(std::string_view number) const;
    std::vector<Message> messages_;
};

} // namespace vektnc::kpc3
