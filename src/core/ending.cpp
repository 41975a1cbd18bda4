/*
 * Paints pending changes, then hands the console the picture to keep before exiting.
 */
#include "core/ending.h"

#include "core/context.h"
#include "platform/program_end.h"

void EndKeepingScreen(Context& ctx, int exitCode) {
    ctx.Present();
    ctx.platform.console.keepAfterExit(ctx.screen.picture());
    EndProgram(exitCode);
}
