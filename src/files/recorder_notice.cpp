#include "files/recorder_notice.h"

#include "screen/notice_line.h"

#include <cstring>

void RecorderNotice(Context& ctx, std::string_view text) {
    WriteNoticeLine(ctx, text, 12);
}

std::string FailureText(std::string_view what, int error) {
    return std::string(what) + ": " + std::strerror(error);
}
