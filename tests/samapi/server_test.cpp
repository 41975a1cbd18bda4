// SPDX-License-Identifier: GPL-2.0-or-later
// samapi serve as the terminal meets it: over its socket, through the terminal's client.
#include "child_process.h"
#include "platform/samapi/samapi_client.h"
#include "samapi_program.h"
#include "scoped_environment.h"
#include "sqlite.h"
#include "test_time.h"
#include "uls_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace samapi_test;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

using Server = SamapiProgram;

namespace samapi = vektnc::samapi;

// Asks for the server every 5 ms until it answers or the scaled time bound is over. The server is
// a process of its own whose socket appears some time after its start, so a test calls this before
// its first lookup. False means that no answer came in time.
bool installedSoon(int multiplex) {
    for (auto until = Clock::now() + vektnc::Scaled(vektnc::EventBoundMs * 1ms);
         Clock::now() < until; std::this_thread::sleep_for(5ms))
        if (samapi::Installed(multiplex)) return true;
    return false;
}

// A runtime directory of the test's own, with a callbook in it.
struct Runtime : ::testing::Test {
    // Points XDG_RUNTIME_DIR at the temporary folder, where the tests expect the sockets as
    // samapi-<number>.sock, then imports one licence, K1ABC. A failed import aborts the whole run,
    // as a fatal assertion cannot be used in a constructor.
    Runtime() {
        environment.set("XDG_RUNTIME_DIR", temp.path());
        UlsFolder uls(
            temp, "uls", Lines({Hd("1001", "K1ABC", "A")}), Lines({Am("1001", "K1ABC", "E")}),
            Lines({En("1001", "K1ABC",
                      {"L", "", "JOHN", "", "SMITH", "12 MAIN ST", "ANYTOWN", "CT", "06111"})}));
        if (!Import({uls.path}, db).ok) std::abort();
    }
    vektnc::ScopedEnvironment environment;
    // Stands before db and errors because members are made in the order of their declaration, and
    // both take their paths from it.
    TempDir temp;
    std::string db = temp.file("callbook.db");
    std::string errors = temp.file("errors");
};

TEST_F(Runtime, AnswersBothCallsOnTheSocketOfTheSamapiVariablesNumber) {
    // Hexadecimal C8 is 200, the number in the socket's name below. The variable is set before the
    // server starts, since no --mux is given and the number has to come from it.
    environment.set("SAMAPI", "$C8");
    Server server({"serve", "--db", db}, errors);
    const int multiplex = samapi::MultiplexNumber(std::getenv("SAMAPI"));
    ASSERT_TRUE(installedSoon(multiplex)) << ReadFile(errors);
    // The server must answer on the number asked for and not on the default one as well.
    EXPECT_FALSE(samapi::Installed(samapi::DefaultMultiplex));

    struct stat info {};
    ASSERT_EQ(stat(temp.file("samapi-200.sock").c_str(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    // Read and write for the owner and nothing for others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    const auto found = samapi::Lookup(200, samapi::MakeRequest("k1abc"));
    ASSERT_TRUE(found);
    // The first byte of a reply is its status; the text slots are read only after it.
    EXPECT_EQ((*found)[0], samapi::Found);
    EXPECT_EQ(samapi::GetText(*found, samapi::CallsignSlot), "K1ABC");
    EXPECT_EQ(samapi::GetText(*found, samapi::LastNameSlot), "SMITH");
    const auto missing = samapi::Lookup(200, samapi::MakeRequest("N0NE"));
    ASSERT_TRUE(missing);
    EXPECT_EQ(*missing, samapi::StatusReply(samapi::NotFound));
    // Lookups in quick succession, each on a connection of its own, more than the server keeps
    // open at once: every one is answered.
    for (int i = 0; i < 300; ++i)
        ASSERT_TRUE(samapi::Lookup(200, samapi::MakeRequest("K1ABC"))) << "lookup " << i;

    // Sends SIGTERM by default. An exit code of 0 and the vanished socket file together show an
    // orderly end.
    EXPECT_EQ(server.end(), 0);
    EXPECT_FALSE(fs::exists(temp.file("samapi-200.sock")));
}

// Makes the address of a socket file. sun_path is a small fixed array, so snprintf cuts a longer
// path to fit and still ends it with a null; such a cut name would no longer match the file's.
sockaddr_un addressOf(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    return address;
}

// A raw connection to the server, for what the client never sends.
class RawConnection {
public:
    // A failed connection is kept in connected_ for the test to look at, so a caller may also use
    // this class just to try whether someone listens.
    explicit RawConnection(const std::string& path) : fd_(socket(AF_UNIX, SOCK_STREAM, 0)) {
        sockaddr_un address = addressOf(path);
        connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        // Bounds each recv to five seconds, so that a server that stays silent fails the test
        // instead of hanging it.
        timeval limit{5, 0};
        setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    }
    ~RawConnection() { close(fd_); }
    bool connected() const { return connected_; }
    // With MSG_NOSIGNAL a connection closed by the server makes the call fail; otherwise SIGPIPE
    // would end the test program.
    void send(const std::string& bytes) { ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
    // Up to `size` bytes, fewer when the server closes the connection first.
    std::string receive(std::size_t size) {
        std::string bytes(size, '\0');
        std::size_t got = 0;
        // A stream may hand over an answer in pieces, so reading goes on until all is there. Zero
        // (closed) or a negative result (an error or the time limit) ends it, and what came so far
        // is returned.
        for (ssize_t n; got < size && (n = recv(fd_, &bytes[got], size - got, 0)) > 0;)
            got += static_cast<std::size_t>(n);
        bytes.resize(got);
        return bytes;
    }

private:
    int fd_;
    bool connected_ = false;
};

// Only fetch downloads: a resident server does not carry libcurl and its TLS libraries.
TEST_F(Runtime, ServesWithoutLibcurlInMemory) {
    Server server({"serve", "--db", db, "--mux", "201"}, errors);
    ASSERT_TRUE(installedSoon(201)) << ReadFile(errors);
    // A lookup first, so that the libraries it needs are loaded by the time the memory map is
    // read.
    ASSERT_TRUE(samapi::Lookup(201, samapi::MakeRequest("K1ABC")));
    const std::string maps = ReadFile("/proc/" + std::to_string(server.pid()) + "/maps");
    // Shows that the map was read and names shared libraries; an empty text would pass the libcurl
    // check below for nothing.
    ASSERT_NE(maps.find("libsqlite3"), std::string::npos) << maps;
    EXPECT_EQ(maps.find("libcurl"), std::string::npos) << maps;
}

TEST_F(Runtime, TakesSeveralCallsOnOneConnectionAndEndsItOnAnUnknownOne) {
    Server server({"serve", "--db", db, "--mux", "77"}, errors);
    ASSERT_TRUE(installedSoon(77)) << ReadFile(errors);
    RawConnection connection(temp.file("samapi-77.sock"));
    ASSERT_TRUE(connection.connected());
    const samapi::Request request = samapi::MakeRequest("K1ABC");
    // Byte 1 asks for a lookup and the request follows it; byte 0 is the installation check and
    // stands alone.
    const std::string lookup = std::string(1, '\1') + std::string(request.begin(), request.end());
    // Sent in pieces that do not follow the calls' bounds.
    const std::string calls = std::string(1, '\0') + lookup + lookup + std::string(1, '\0');
    // Five bytes: the check, the first lookup's call byte and three bytes of its request. The
    // server has to keep the partial request until the rest arrives.
    connection.send(calls.substr(0, 5));
    std::this_thread::sleep_for(10ms);
    connection.send(calls.substr(5));
    // The answers come in the order of the calls: the check at 0, the replies of 164 bytes at 1
    // and 165, the second check at 329, 330 bytes in all.
    const std::string answers = connection.receive(1 + 164 + 164 + 1);
    ASSERT_EQ(answers.size(), 330u);
    EXPECT_EQ(answers[0], 1);
    EXPECT_EQ(answers[1], 0);
    EXPECT_EQ(answers.substr(1, 164), answers.substr(165, 164));
    EXPECT_EQ(answers[329], 1);
    // 7 is neither of the two calls used above.
    connection.send("\x07");
    EXPECT_EQ(connection.receive(1), "") << "the connection is closed";
    EXPECT_TRUE(samapi::Installed(77)) << "the server goes on";
}

// Lookups while `idle` connections that never send anything are open: each answered at once.
void expectLookupsAnsweredBeside(const std::string& socket, int multiplex, std::size_t idle) {
    // Holds the connections open until the function returns. They are kept by pointer because a
    // copied RawConnection would close the same descriptor twice.
    std::vector<std::unique_ptr<RawConnection>> silent;
    for (std::size_t i = 0; i < idle; ++i) {
        silent.push_back(std::make_unique<RawConnection>(socket));
        ASSERT_TRUE(silent.back()->connected()) << i;
    }
    for (int i = 0; i < 20; ++i) {
        const auto start = Clock::now();
        // The client may wait 2 s while 500 ms is the most allowed below, so a slow answer is
        // reported as slow and not as missing.
        const auto reply =
            samapi::Lookup(multiplex, samapi::MakeRequest("K1ABC"), vektnc::Scaled(2s));
        ASSERT_TRUE(reply) << "lookup " << i << " beside " << idle << " idle connections";
        EXPECT_EQ((*reply)[0], samapi::Found);
        EXPECT_LT(Clock::now() - start, vektnc::Scaled(500ms));
    }
}

TEST_F(Runtime, ConnectionsThatSendNothingDelayNoLookup) {
    {
        // The inner block ends this server before the second part starts its own.
        Server server({"serve", "--db", db, "--mux", "80"}, errors);
        ASSERT_TRUE(installedSoon(80)) << ReadFile(errors);
        const std::string socket = temp.file("samapi-80.sock");
        expectLookupsAnsweredBeside(socket, 80, 200);
        // Served all at once: an idle connection that speaks at last is answered too.
        RawConnection late(socket);
        expectLookupsAnsweredBeside(socket, 80, 100);
        late.send(std::string(1, '\0'));
        EXPECT_EQ(late.receive(1), "\1");
    }
    // With descriptors for only a few connections, the one idle longest gives way.
    rlimit saved{};
    getrlimit(RLIMIT_NOFILE, &saved);
    rlimit few = saved;
    // Only the soft limit goes down: a process may raise it again up to its hard limit without
    // privileges.
    few.rlim_cur = 40;
    setrlimit(RLIMIT_NOFILE, &few);
    Server server({"serve", "--db", db, "--mux", "81"}, errors);
    // The server has inherited the low limit by now. The test needs its own back, as it is about
    // to hold 100 connections itself, far more than 40 descriptors allow.
    setrlimit(RLIMIT_NOFILE, &saved);
    ASSERT_TRUE(installedSoon(81)) << ReadFile(errors);
    expectLookupsAnsweredBeside(temp.file("samapi-81.sock"), 81, 100);
}

TEST_F(Runtime, AnswersAnErrorStatusWhileThereIsNoCallbookAndServesOneOnceImported) {
    // Neither the file nor its folder exists yet.
    const std::string later = temp.file("later/callbook.db");
    Server server({"serve", "--db", later, "--mux", "78"}, errors);
    ASSERT_TRUE(installedSoon(78)) << ReadFile(errors);
    const auto before = samapi::Lookup(78, samapi::MakeRequest("K1ABC"));
    ASSERT_TRUE(before);
    EXPECT_EQ(*before, samapi::StatusReply(samapi::DatabaseUnavailable));
    // The message has to name the path that could not be opened.
    EXPECT_NE(ReadFile(errors).find(later), std::string::npos);
    fs::create_directories(temp.path() / "later");
    fs::copy_file(db, later);
    // The same server process answers, with no restart in between, so it must look for the
    // callbook again after a failure.
    const auto after = samapi::Lookup(78, samapi::MakeRequest("K1ABC"));
    ASSERT_TRUE(after);
    EXPECT_EQ((*after)[0], samapi::Found);
}

TEST_F(Runtime, ACallbookPathThatIsNoRegularFileIsRefusedAndNothingWaitsOnIt) {
    const std::string fifo = temp.file("fifo.db");
    // Opening a fifo to read normally blocks until someone opens it to write, and nobody does
    // here. A server that simply opened the path would hang.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    Server server({"serve", "--db", fifo, "--mux", "93"}, errors);
    ASSERT_TRUE(installedSoon(93)) << ReadFile(errors);
    const auto reply = samapi::Lookup(93, samapi::MakeRequest("K1ABC"));
    ASSERT_TRUE(reply);
    EXPECT_EQ(*reply, samapi::StatusReply(samapi::DatabaseUnavailable));
    EXPECT_NE(ReadFile(errors).find(fifo + ": not a regular file"), std::string::npos);
    // A clean end on SIGTERM shows that nothing in the server is still stuck on the fifo.
    EXPECT_EQ(server.end(SIGTERM), 0);

    UlsFolder uls(temp, "uls2", Lines({Hd("1001", "K1ABC", "A")}), "", "");
    const ImportRun run = Import({uls.path}, fifo);
    EXPECT_FALSE(run.ok);
    EXPECT_EQ(run.problems, std::vector<std::string>{fifo + ": not a regular file"});
    struct stat info {};
    // The refused import must leave the fifo as it was, not put a database file in its place.
    EXPECT_TRUE(stat(fifo.c_str(), &info) == 0 && S_ISFIFO(info.st_mode));
}

TEST(Sqlite, AFifoInTheCallbooksPlaceIsReadWithoutWaitingForAWriter) {
    TempDir temp;
    const std::string fifo = temp.file("fifo.db");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Should the read wait for a writer, one comes after 1.2 s, and the time shows it.
    std::thread writer([&] {
        std::this_thread::sleep_for(vektnc::Scaled(1200ms));
        // With O_NONBLOCK this fails at once when nobody has the fifo open for reading, so the
        // thread ends and the join below returns either way.
        const int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) close(fd);
    });
    const auto start = Clock::now();
    std::string error;
    samapi::Database db = samapi::OpenDatabase(fifo, SQLITE_OPEN_READONLY, error);
    // The refusal may come from the opening or from the first statement, as a database file can be
    // opened without being read.
    EXPECT_FALSE(db && samapi::Execute(db.get(), "PRAGMA application_id", error));
    // The limit lies under the writer's 1.2 s, both scaled alike, so a read that had waited for
    // the writer cannot pass.
    EXPECT_LT(Clock::now() - start, vektnc::Scaled(1s));
    writer.join();
}

TEST_F(Runtime, ASecondServerOnTheSameNumberRefusesAndAStaleSocketIsTakenOver) {
    Server first({"serve", "--db", db, "--mux", "79"}, errors);
    ASSERT_TRUE(installedSoon(79)) << ReadFile(errors);
    Server second({"serve", "--db", db, "--mux", "79"}, errors);
    EXPECT_EQ(second.exitCode(), 1);
    EXPECT_NE(ReadFile(errors).find("another server answers"), std::string::npos);
    EXPECT_TRUE(samapi::Installed(79));
    // SIGKILL cannot be caught, so the server has no chance to remove the file.
    first.end(SIGKILL); // leaves its socket file behind
    ASSERT_TRUE(fs::exists(temp.file("samapi-79.sock")));
    // The file is there but nobody listens behind it, which the client must tell from a running
    // server. The third server then has to start in spite of it.
    EXPECT_FALSE(samapi::Installed(79));
    Server third({"serve", "--db", db, "--mux", "79"}, errors);
    EXPECT_TRUE(installedSoon(79)) << ReadFile(errors);
}

// A socket at the multiplex number's name that takes connections and never answers.
class SilentListener {
public:
    explicit SilentListener(const std::string& path) : fd_(socket(AF_UNIX, SOCK_STREAM, 0)) {
        sockaddr_un address = addressOf(path);
        bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        // The kernel completes connections up to the backlog without an accept, so the client
        // connects and then waits for an answer that does not come.
        listen(fd_, 4);
    }
    ~SilentListener() { close(fd_); }

private:
    int fd_;
};

TEST_F(Runtime, TheClientGivesUpOnASocketThatNeverAnswers) {
    SilentListener silent(temp.file("samapi-90.sock"));
    auto start = Clock::now();
    EXPECT_FALSE(samapi::Installed(90, 60ms));
    auto took = Clock::now() - start;
    // The lower bound shows that the client did wait for its limit; an early failure, such as a
    // refused connection, would come sooner.
    EXPECT_GE(took, 60ms);
    EXPECT_LT(took, vektnc::Scaled(1s));
    start = Clock::now();
    EXPECT_FALSE(samapi::Lookup(90, samapi::MakeRequest("K1ABC"), 60ms));
    took = Clock::now() - start;
    EXPECT_GE(took, 60ms);
    EXPECT_LT(took, vektnc::Scaled(1s));
    // No socket at all is known at once.
    start = Clock::now();
    EXPECT_FALSE(samapi::Installed(91));
    EXPECT_LT(Clock::now() - start, vektnc::Scaled(50ms));
}

// An answering stand-in run as the user `uid`: it answers every installation check.
pid_t standInAs(uid_t uid, const std::string& path) {
    // The child stays in this function until it is killed, or leaves by _exit, which skips the
    // exit handlers it has copied from the test program. Only the parent returns, with the child's
    // id.
    const pid_t pid = fork();
    if (pid != 0) return pid;
    // The group goes first: once the user is no longer root, the process may not change its group.
    if (setgid(uid) != 0 || setuid(uid) != 0) _exit(1);
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address = addressOf(path);
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) _exit(1);
    // Lets any user connect, so that a refusal comes from the client's own check of the server's
    // user and not from the file's mode.
    chmod(path.c_str(), 0666);
    listen(fd, 4);
    for (;;) {
        const int client = accept(fd, nullptr, nullptr);
        char call = 0;
        if (recv(client, &call, 1, 0) == 1) send(client, "\1", 1, MSG_NOSIGNAL);
        close(client);
    }
}

TEST_F(Runtime, TheClientBelievesOnlyAServerOfItsOwnUser) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to run a stand-in as another user";
    fs::permissions(temp.path(), fs::perms::all); // so that the other user may make its socket
    for (const auto& [uid, believed] : {std::pair{uid_t{65534}, false}, {geteuid(), true}}) {
        fs::remove(temp.file("samapi-92.sock"));
        const pid_t standIn = standInAs(uid, temp.file("samapi-92.sock"));
        // Listening: a plain connection gets through.
        for (auto until = Clock::now() + vektnc::Scaled(vektnc::EventBoundMs * 1ms);
             Clock::now() < until && !RawConnection(temp.file("samapi-92.sock")).connected();)
            std::this_thread::sleep_for(2ms);
        EXPECT_EQ(samapi::Installed(92), believed) << "server of user " << uid;
        vektnc::EndChild(standIn, SIGKILL);
    }
}

} // namespace
