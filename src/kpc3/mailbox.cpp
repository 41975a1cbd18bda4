// SPDX-License-Identifier: GPL-2.0-or-later
#include "kpc3/mailbox.h"

#include "kpc3/texts.h"
#include "text/text_case.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace vektnc::kpc3 {

namespace {
// Keeps a small list of messages in memory and answers mailbox commands with ready text. command()
// takes one typed line, picks the verb from its first letter, passes a well-formed number on to
// read() or kill(), and puts the prompt after the answer. kill() is the step that shrinks the
// shared list; banner() and list() build their text from what is left in it.
std::string eolLine(std::string_view text) {
    return std::string(text) + std::string(texts::Eol);
}

std::string_view trim(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}
} // namespace

Mailbox::Mailbox(const std::string& owner) {
    // Numbers rise from front to back. banner() relies on this when it prints the range from the
    // first and last message, and kill() keeps the order.
    messages_ = {
        {36,
         "KN6PE",
         "W6TDM",
         "01/21/07 10:01:43",
         "Field day site",
         {"The site is booked for the last weekend of June.", "Bring the 2m beam. 73"}},
        {37,
         UpperCase(owner),
         "N0KN",
         "01/22/07 18:30:02",
         "Test message",
         {"Testing the mailbox. Please answer on 145.01."}},
    };
}

std::string Mailbox::banner() const {
    std::string text = eolLine("[KPC3P-8.2-HM$]") + eolLine("99845 BYTES AVAILABLE");
    if (messages_.empty()) {
        text += eolLine("THERE ARE NO MESSAGES"); // (assumed)
    } else if (messages_.size() == 1) {
        text += eolLine("THERE IS 1 MESSAGE NUMBERED " + std::to_string(messages_[0].number));
    } else {
        text += eolLine("THERE ARE " + std::to_string(messages_.size()) + " MESSAGES NUMBERED " +
                        std::to_string(messages_.front().number) + "-" +
                        std::to_string(messages_.back().number));
    }
    return text + prompt();
}

std::string Mailbox::prompt() const {
    return "ENTER COMMAND: B,J,K,L,R,S, or Help >";
}

std::string Mailbox::list() const {
    std::string text = eolLine("MSG#  ST SIZE TO     FROM  DATE              SUBJECT");
    for (auto it = messages_.rbegin(); it != messages_.rend(); ++it) {
        std::size_t size = 0;
        // The two extra per body line are the CR LF that read() sends after it: the one line of
        // message 37 has 45 characters and is listed as 47.
        for (const std::string& line : it->body) size += line.size() + 2;
        char row[160];
        std::snprintf(row, sizeof row, "%-5d PN %4zu %-6s %-5s %s %s", it->number, size,
                      it->to.c_str(), it->from.c_str(), it->date.c_str(), it->subject.c_str());
        text += eolLine(row);
    }
    return text;
}

bool Mailbox::isNumber(std::string_view text) {
    text = trim(text);
    // Six digits at most keep the atoi() in find() well inside an int. Blanks around the number
    // are let through, blanks within it are not.
    return !text.empty() && text.size() <= 6 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

const Mailbox::Message* Mailbox::find(std::string_view number) const {
    if (!isNumber(number)) return nullptr;
    const int wanted = std::atoi(std::string(trim(number)).c_str());
    for (const Message& message : messages_)
        if (message.number == wanted) return &message;
    return nullptr;
}

std::string Mailbox::read(std::string_view number) const {
    const Message* message = find(number);
    if (message == nullptr) return eolLine(texts::MessageNotFound);
    std::string text = eolLine("MSG#" + std::to_string(message->number) + " " + message->date +
                               " FROM " + message->from + " TO " + message->to);
    text += eolLine("SUBJECT: " + message->subject);
    for (const std::string& line : message->body) text += eolLine(line);
    return text;
}

std::string Mailbox::kill(std::string_view number) {
    const Message* message = find(number);
    if (message == nullptr) return eolLine(texts::MessageNotFound);
    // find() gave a pointer into the vector's own storage, so its distance from data() is the
    // index to erase. The pointer must not be used after this line.
    messages_.erase(messages_.begin() + (message - messages_.data()));
    return eolLine(texts::MessageDeleted);
}

std::string Mailbox::command(std::string_view line, bool& bye, const std::string& justHeard) {
    const std::string upper = UpperCase(trim(line));
    // Cleared before any return, so a value left from an earlier line can't end the session.
    bye = false;
    if (upper.empty()) return prompt();
    const char verb = upper[0];
    // "R36" and "R 36" both leave "36". The view points into upper, which must outlive it.
    const std::string_view argument = trim(std::string_view(upper).substr(1));
    switch (verb) {
    case 'B': bye = true; return "";
    case 'L': return list() + prompt();
    case 'R':
    case 'K':
        // A malformed number gets EH? here; a well-formed one that matches nothing, such as 99,
        // gets the not-found text instead.
        if (!isNumber(argument)) return eolLine(texts::Eh) + prompt();
        return (verb == 'R' ? read(argument) : kill(argument)) + prompt();
    case 'J': return eolLine("Just heard: " + justHeard) + prompt();
    case 'H':
    case '?': return eolLine("B(ye) J(ust heard) K(ill) n L(ist) R(ead) n S(end) call") + prompt();
    case 'S': return eolLine("Sending is not offered by this simulator") + prompt();
    default: return eolLine(texts::Eh) + prompt();
    }
}

} // namespace vektnc::kpc3
