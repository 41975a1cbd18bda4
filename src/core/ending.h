#pragma once
// Ends the program with the screen as it stands left visible in the user's shell.

class Context;

[[noreturn]] void EndKeepingScreen(Context& ctx, int exitCode);
