#include "screen/line_input.h"

#include "core/context.h"
#include "platform/keys.h"

std::string ReadLine(Context& ctx, std::size_t maxLength) {
    std::string line;
    for (;;) {
        const std::uint8_t key = ctx.ReadKey();
        if (key == Key::Extended) {
            ctx.ReadKey();
            continue;
        }
        if (key == Key::Enter) break;
        if (key == Key::Backspace) {
            if (!line.empty()) {
                line.pop_back();
                ctx.screen.write("\b \b");
            }
            continue;
        }
        if (key < 32 || line.size() >= maxLength) continue;
        line.push_back(static_cast<char>(key));
        ctx.screen.write(key);
    }
    ctx.screen.writeLn();
    return line;
}

std::uint8_t ReadChoiceKey(Context& ctx, std::string_view choices) {
    for (;;) {
        std::uint8_t key = ctx.ReadKey();
        if (key == Key::Extended) {
            ctx.ReadKey();
            continue;
        }
        if (key >= 'a' && key <= 'z') key = static_cast<std::uint8_t>(key - 'a' + 'A');
        if (choices.find(static_cast<char>(key)) != std::string_view::npos) return key;
    }
}
