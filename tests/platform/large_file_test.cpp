// SPDX-License-Identifier: GPL-2.0-or-later
// Record files past 4 GB (a callbook or a station file grown large): on a 32-bit system the
// offsets must not wrap at 2 or 4 GB. The file is sparse, so it takes no room on the disk.

#include "platform/filesystem/files.h"
#include "terminal_fixture.h"

#include <array>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace vektnc {

namespace {

constexpr std::size_t RecordSize = 64;
constexpr off_t FourGigabytes = off_t{4} << 30;

std::array<char, RecordSize> record(char fill) {
    std::array<char, RecordSize> record{};
    record.fill(fill);
    return record;
}

TEST(LargeRecordFile, RecordsPastFourGigabytesAreCountedReadAndAppended) {
    TempDirectory dir;
    // 4 GB of holes, then three records A, B, C.
    const int fd = ::open("BIG.DAT", O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    for (const char fill : {'A', 'B', 'C'}) {
        const std::array<char, RecordSize> bytes = record(fill);
        const off_t at = FourGigabytes + (fill - 'A') * static_cast<off_t>(RecordSize);
        ASSERT_EQ(::pwrite(fd, bytes.data(), RecordSize, at), static_cast<ssize_t>(RecordSize));
    }
    ::close(fd);
    const std::size_t first = static_cast<std::size_t>(FourGigabytes / RecordSize);

    RecordFile file = RecordFile::open("BIG.DAT", RecordSize, false);
    ASSERT_TRUE(file.isOpen());
    EXPECT_EQ(file.count(), first + 3);
    std::array<char, RecordSize> read{};
    ASSERT_TRUE(file.read(first + 1, read.data()));
    EXPECT_EQ(read, record('B'));

    ASSERT_TRUE(file.append(record('D').data()));
    EXPECT_EQ(file.count(), first + 4);
    ASSERT_TRUE(file.read(first + 3, read.data()));
    EXPECT_EQ(read, record('D'));
    ASSERT_TRUE(file.read(0, read.data()));
    EXPECT_EQ(read, record('\0'));
    EXPECT_FALSE(file.read(first + 4, read.data()));
}

} // namespace

} // namespace vektnc
