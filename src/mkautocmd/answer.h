// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The answer to the overwrite question: keys are read until a Y or an N, in either case; every
// other key is ignored.

namespace vektnc::mkautocmd {

enum class Answer { Yes, No, EndOfInput, ReadError };

struct KeyAnswer {
    Answer answer;
    // The error number of a ReadError.
    int error = 0;
};

// Reads from `fd`: with `singleKeys` (a terminal in SingleKeyMode) key by key, else (a pipe, a
// file) byte by byte.
KeyAnswer ReadAnswer(int fd, bool singleKeys);

} // namespace vektnc::mkautocmd
