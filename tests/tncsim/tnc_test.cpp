// SPDX-License-Identifier: GPL-2.0-or-later
#include "fixed_time.h"
#include "tnc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vektnc::tncsim {
namespace {
class RecordingOutput : public TncOutput {
public:
    void toTerminal(std::string_view bytes) override { terminal.append(bytes); }
    void toAir(const Frame& frame) override { air.push_back(frame); }
    std::string terminal;
    std::vector<Frame> air;
};

// `type`, `hear` and `at` each empty the terminal text, drive the TNC and return what that one
// step printed. Sent frames are kept across steps, so `lastFrame` can look back at them. Time
// stands still until `at` moves it, which makes each time-out exact.
class TncTest : public ::testing::Test {
protected:
    TncTest() { make(kpc3::Model::Kpc3); }
    void make(kpc3::Model model) {
        TncOptions options;
        // A fixed clock gives each heard station the same stamp, which the expected lists spell
        // out.
        options.localTime = FixedTime;
        options.model = model;
        // The object is emptied in place, since the new TNC is handed this same one.
        output = {};
        tnc = std::make_unique<Tnc>(options, output);
    }
    // What the TNC prints in answer to `bytes`.
    std::string type(std::string_view bytes) {
        output.terminal.clear();
        tnc->fromTerminal(bytes, now);
        return output.terminal;
    }
    std::string hear(const Frame& frame) {
        output.terminal.clear();
        tnc->fromAir(frame, now);
        return output.terminal;
    }
    std::string at(std::int64_t ms) {
        output.terminal.clear();
        now = ms;
        tnc->tick(now);
        return output.terminal;
    }
    // An empty frame stands for "none sent", as `back()` on an empty vector is undefined.
    Frame lastFrame() const { return output.air.empty() ? Frame{} : output.air.back(); }

    // Declared before `tnc`, so it is destroyed after the TNC that writes to it.
    RecordingOutput output;
    std::unique_ptr<Tnc> tnc;
    std::int64_t now = 0;
};

// The `$` marks the word that was refused, shifted by the four columns of the `cmd:` prompt: MAYBE
// starts five characters into its line, so nine blanks come before the mark. A refused value
// changes nothing, so BEACON still reports EVERY 0 after EVERY 300. Backspace is echoed as
// backspace, blank, backspace, and \x03 drops the line typed so far. ECHO OFF is still echoed
// itself, as the echo comes before the command runs.
TEST_F(TncTest, CommandModeAnswersAsTheKpc3Does) {
    struct Exchange {
        const char* typed;
        const char* answer;
    };
    // One session: each answer depends on what went before.
    const Exchange session[] = {
        {"MONITOR OFF\r", "MONITOR OFF\r\nMONITOR  was ON\r\ncmd:"},
        {"M\r", "M\r\nMONITOR   OFF\r\ncmd:"},
        {"mon on\r", "mon on\r\nMONITOR  was OFF\r\ncmd:"},
        {"\r", "\r\ncmd:"},
        {"XYZZY\r", "XYZZY\r\n    $\r\nEH?\r\ncmd:"},
        {"ECHO MAYBE\r", "ECHO MAYBE\r\n         $\r\nEH?\r\ncmd:"},
        {"CM ON\r", "CM ON\r\n    $\r\nEH?\r\ncmd:"}, // shorter than CMS
        {"US 11\r", "US 11\r\nUSERS LIMITED BY MAXUSERS\r\ncmd:"},
        {"B EVERY 300\r", "B EVERY 300\r\nValue out of range\r\ncmd:"},
        {"BEACON 10\r", "BEACON 10\r\nBEACON   was EVERY 0\r\ncmd:"},
        {"CT Welcome here\r", "CT Welcome here\r\nCTEXT    was \r\ncmd:"},
        {"ct\r", "ct\r\nCTEXT     Welcome here\r\ncmd:"},
        {"CTEXT %\r", "CTEXT %\r\nCTEXT    was Welcome here\r\ncmd:"},
        {"CMS PBBS\r", "CMS PBBS\r\nCMSG     was OFF\r\ncmd:"},
        {"MONITOR OFX\bF\r", "MONITOR OFX\b \bF\r\nMONITOR  was ON\r\ncmd:"},
        {"MH\r", "MH\r\ncmd:"},
        {"ND\r", "ND\r\nNO KNOWN NODES\r\ncmd:"},
        {"D\r", "D\r\nCan't DISCONNECT\r\nLink state is: DISCONNECTED\r\ncmd:"},
        {"MON\x03", "MON\r\ncmd:"},
        {"|Z", "\r\nINVALID STREAM\r\ncmd:"}, // MAXUSERS 10: streams A to J
        {"ECHO OFF\r", "ECHO OFF\r\nECHO     was ON\r\ncmd:"},
        {"M\r", "MONITOR   OFF\r\ncmd:"},
    };
    // A mismatch does not stop the loop, and state carries over, so one wrong answer can make
    // later ones fail too.
    for (const Exchange& exchange : session)
        EXPECT_EQ(type(exchange.typed), exchange.answer) << "typed: " << exchange.typed;
}

TEST_F(TncTest, OutgoingConnectReportsOnThePromptLineAndCarriesConverseText) {
    // The prompt returns at once, before the other station has answered, so the report in the next
    // step lands on the prompt's own line.
    EXPECT_EQ(type("C KB0NYK VIA W0XI,N0GRG\r"), "C KB0NYK VIA W0XI,N0GRG\r\ncmd:");
    EXPECT_EQ(lastFrame(), (Frame{FrameType::Connect, "N0CALL", "KB0NYK", "W0XI,N0GRG", ""}));
    // The Accept frame names no path; the one printed is that of the C command, and it goes into
    // the data frames too.
    EXPECT_EQ(hear({FrameType::Accept, "KB0NYK", "N0CALL", "", ""}),
              "*** CONNECTED to KB0NYK VIA W0XI,N0GRG\r\n");

    // Converse mode: each CR sends the line, every byte as typed; the LF after it is no text.
    type("\x03"
         "ECHO OFF\rK\r");
    EXPECT_EQ(type("page \xf0\xfd\r\n"), "");
    EXPECT_EQ(lastFrame(),
              (Frame{FrameType::Data, "N0CALL", "KB0NYK", "W0XI,N0GRG", "page \xf0\xfd\r"}));
    EXPECT_EQ(hear({FrameType::Data, "KB0NYK", "N0CALL", "", "hi there\r"}), "hi there\r\n");

    // Text without CR goes out after the pause.
    type("\xfd");
    // The count shows that nothing went out at 999 ms; one more millisecond makes the pause 1000.
    const std::size_t frames = output.air.size();
    EXPECT_EQ(at(now + 999), "");
    EXPECT_EQ(output.air.size(), frames);
    at(now + 1);
    EXPECT_EQ(lastFrame().data, "\xfd");

    EXPECT_EQ(hear({FrameType::Disconnect, "KB0NYK", "N0CALL", "", ""}),
              "*** DISCONNECTED\r\ncmd:");
    // In converse mode this line would be taken as text and print no answer.
    EXPECT_EQ(type("M\r"), "MONITOR   ON\r\ncmd:") << "not back in command mode";
}

TEST_F(TncTest, FailedConnectsEndInDisconnected) {
    type("C W1AW\r");
    EXPECT_EQ(at(3999), "");
    // Typed at 0, the connect gives up at exactly 4000.
    EXPECT_EQ(at(4000), "*** retry count exceeded\r\n*** DISCONNECTED\r\ncmd:");

    type("C N0KN\r");
    EXPECT_EQ(hear({FrameType::Busy, "N0KN", "N0CALL", "", ""}),
              "*** N0KN busy\r\n*** DISCONNECTED\r\ncmd:");
    // The second connect began at 4000; by 20000 a time-out left running would have printed.
    EXPECT_EQ(at(20000), "") << "a refused connect timed out as well";
    EXPECT_EQ(type("C\r"), "C\r\nLink state is: DISCONNECTED\r\ncmd:");
}

TEST_F(TncTest, IncomingConnectRingsAndRespectsUsers) {
    type("CMSG ON\rCTEXT Hello from the simulator\r");
    EXPECT_EQ(hear({FrameType::Connect, "W1AW", "N0CALL", "", ""}),
              "\a\a\a*** CONNECTED to W1AW\r\n");
    // Guards the index below: with fewer than two frames `size() - 2` would wrap round.
    ASSERT_GE(output.air.size(), 2u);
    // The Accept must go before the CTEXT, which is sent because CMSG is ON.
    EXPECT_EQ(output.air[output.air.size() - 2],
              (Frame{FrameType::Accept, "N0CALL", "W1AW", "", ""}));
    EXPECT_EQ(lastFrame(),
              (Frame{FrameType::Data, "N0CALL", "W1AW", "", "Hello from the simulator\r"}));

    // USERS 1: a second caller is refused.
    EXPECT_EQ(hear({FrameType::Connect, "K1ABC", "N0CALL", "", ""}),
              "*** connect request: K1ABC\r\n");
    EXPECT_EQ(lastFrame().type, FrameType::Busy);

    // Converse mode came with the connect.
    type("ECHO OFF\r"); // goes to W1AW as text
    EXPECT_EQ(lastFrame(), (Frame{FrameType::Data, "N0CALL", "W1AW", "", "ECHO OFF\r"}));
    type("\x03");
    // The echoed D shows that the ECHO OFF above went out as text and never ran as a command.
    EXPECT_EQ(type("D\r"), "D\r\n*** DISCONNECTED\r\ncmd:");
    EXPECT_EQ(lastFrame(), (Frame{FrameType::Disconnect, "N0CALL", "W1AW", "", ""}));

    type("RING OFF\r");
    EXPECT_EQ(hear({FrameType::Connect, "K1ABC", "N0CALL", "", ""}), "*** CONNECTED to K1ABC\r\n");
}

TEST_F(TncTest, StreamsKeepTheirConnectionsApart) {
    // USERS 2 gives the second caller a stream of its own, B, where USERS 1 would refuse it.
    type("USERS 2\rRING OFF\rECHO OFF\r");
    hear({FrameType::Connect, "W1AW", "N0CALL", "", ""});
    // `|B` is printed only when output moves to another stream, so the next line from the same
    // caller comes without it.
    EXPECT_EQ(hear({FrameType::Connect, "K1ABC", "N0CALL", "", ""}),
              "|B*** CONNECTED to K1ABC\r\n");
    EXPECT_EQ(hear({FrameType::Data, "K1ABC", "N0CALL", "", "on B\r"}), "on B\r\n");
    EXPECT_EQ(hear({FrameType::Data, "W1AW", "N0CALL", "", "on A\r"}), "|Aon A\r\n");
    // Typed text follows the stream that last printed, now A, with no `|A` typed.
    type("to A\r");
    EXPECT_EQ(lastFrame().to, "W1AW");
    type("|Bto B\r");
    EXPECT_EQ(lastFrame(), (Frame{FrameType::Data, "N0CALL", "K1ABC", "", "to B\r"}));
    // In converse mode a bad letter is reported without a prompt; the stream stays.
    EXPECT_EQ(type("|K"), "\r\nINVALID STREAM\r\n");
    type("|ato A again\r");
    EXPECT_EQ(lastFrame(), (Frame{FrameType::Data, "N0CALL", "W1AW", "", "to A again\r"}));
}

TEST_F(TncTest, MailboxIsLocalAndImmediate) {
    const std::string mailboxPrompt = "ENTER COMMAND: B,J,K,L,R,S, or Help >";
    // The connect is answered in the same call, with no frame sent and no time passing.
    EXPECT_EQ(type("C N0CALL-1\r"), "C N0CALL-1\r\ncmd:*** CONNECTED to N0CALL-1\r\n"
                                    "[KPC3P-8.2-HM$]\r\n"
                                    "99845 BYTES AVAILABLE\r\n"
                                    "THERE ARE 2 MESSAGES NUMBERED 36-37\r\n" +
                                        mailboxPrompt);
    EXPECT_TRUE(output.air.empty());
    type("\x03"
         "ECHO OFF\rK\r");
    const std::string list = type("L\r");
    EXPECT_TRUE(list.starts_with("MSG#  ST SIZE TO     FROM  DATE              SUBJECT\r\n"
                                 "37    PN   47 N0CALL N0KN  01/22/07 18:30:02 Test message\r\n"
                                 "36 "))
        << list;
    EXPECT_TRUE(list.ends_with(mailboxPrompt));
    EXPECT_EQ(type("R 37\r"), "MSG#37 01/22/07 18:30:02 FROM N0KN TO N0CALL\r\n"
                              "SUBJECT: Test message\r\n"
                              "Testing the mailbox. Please answer on 145.01.\r\n" +
                                  mailboxPrompt);
    EXPECT_EQ(type("R 3x\r"), "EH?\r\n" + mailboxPrompt);
    EXPECT_EQ(type("K 36\r"), "MESSAGE DELETED\r\n" + mailboxPrompt);
    // The deletion lasts for this TNC, so the same number is now unknown.
    EXPECT_EQ(type("K 36\r"), "MESSAGE NOT FOUND\r\n" + mailboxPrompt);
    EXPECT_EQ(type("B\r"), "*** DISCONNECTED\r\ncmd:");
    EXPECT_TRUE(output.air.empty());
}

// The same typing to a KPC-3 and to a KPC-2, one session each.
TEST_F(TncTest, Kpc3AndKpc2AnswerTheirOwnForms) {
    struct Exchange {
        const char* typed;
        const char* kpc3;
        const char* kpc2;
    };
    // For the CR LF CR lines the first CR runs the command, the LF counts for nothing and the last
    // CR is an empty line, hence the second prompt. PBREAD without a number puts the mark just
    // past the word, after 4 + 6 = 10 blanks.
    const Exchange session[] = {
        {"PBLIST\r", "PBLIST\r\n    $\r\nEH?\r\ncmd:",
         "PBLIST\r\nMSG#  ST SIZE TO     FROM  DATE              SUBJECT\r\n"
         "37    PN   47 N0CALL N0KN  01/22/07 18:30:02 Test message\r\n"
         "36    PN   73 KN6PE  W6TDM 01/21/07 10:01:43 Field day site\r\ncmd:"},
        // The terminal's PBREAD and PBKILL end in CR LF CR.
        {"PBREAD 37\r\n\r", "PBREAD 37\r\n    $\r\nEH?\r\ncmd:\r\ncmd:",
         "PBREAD 37\r\nMSG#37 01/22/07 18:30:02 FROM N0KN TO N0CALL\r\n"
         "SUBJECT: Test message\r\nTesting the mailbox. Please answer on 145.01.\r\n"
         "cmd:\r\ncmd:"},
        {"PBKILL 36\r",
         "PBKILL 36\r\n    $\r\nEH?\r\ncmd:", "PBKILL 36\r\nMESSAGE DELETED\r\ncmd:"},
        {"PBKILL 36\r",
         "PBKILL 36\r\n    $\r\nEH?\r\ncmd:", "PBKILL 36\r\nMESSAGE NOT FOUND\r\ncmd:"},
        {"PBREAD x7\r",
         "PBREAD x7\r\n    $\r\nEH?\r\ncmd:", "PBREAD x7\r\n           $\r\nEH?\r\ncmd:"},
        {"PBREAD\r", "PBREAD\r\n    $\r\nEH?\r\ncmd:", "PBREAD\r\n          $\r\nEH?\r\ncmd:"},
        {"ND L\r", "ND L\r\nNO KNOWN NODES\r\ncmd:", "ND L\r\n    $\r\nEH?\r\ncmd:"},
        {"NDH L\r", "NDH L\r\nNO KNOWN NODES\r\ncmd:", "NDH L\r\nNO KNOWN NODES\r\ncmd:"},
        {"ND X\r", "ND X\r\n       $\r\nEH?\r\ncmd:", "ND X\r\n    $\r\nEH?\r\ncmd:"},
        {"MH L\r", "MH L\r\ncmd:", "MH L\r\ncmd:"},
        {"MH\r", "MH\r\ncmd:", "MH\r\ncmd:"},
        // Only the KPC-3 has its mailbox at MYCALL-1; to the KPC-2 it is a station on the air.
        {"C N0CALL-1\r",
         "C N0CALL-1\r\ncmd:*** CONNECTED to N0CALL-1\r\n[KPC3P-8.2-HM$]\r\n"
         "99845 BYTES AVAILABLE\r\nTHERE ARE 2 MESSAGES NUMBERED 36-37\r\n"
         "ENTER COMMAND: B,J,K,L,R,S, or Help >",
         "C N0CALL-1\r\ncmd:"},
    };
    for (const kpc3::Model model : {kpc3::Model::Kpc3, kpc3::Model::Kpc2}) {
        const bool kpc2 = model == kpc3::Model::Kpc2;
        SCOPED_TRACE(kpc2 ? "KPC-2" : "KPC-3");
        make(model);
        output.terminal.clear();
        tnc->signOn();
        EXPECT_EQ(output.terminal, kpc2 ? "TNC SIMULATOR (KPC-2 COMMANDS)\r\ncmd:"
                                        : "TNC SIMULATOR (KPC-3 COMMANDS)\r\ncmd:");
        for (const Exchange& exchange : session)
            EXPECT_EQ(type(exchange.typed), kpc2 ? exchange.kpc2 : exchange.kpc3)
                << "typed: " << exchange.typed;
        // C N0CALL-1 is the one line here that can send a frame: the KPC-3 answers it from its
        // mailbox, the KPC-2 puts it on the air.
        EXPECT_EQ(output.air.size(), kpc2 ? 1u : 0u);
        if (kpc2) {
            EXPECT_EQ(lastFrame(), (Frame{FrameType::Connect, "N0CALL", "N0CALL-1", "", ""}));
        }
    }
}

TEST_F(TncTest, HeardStationsAreMonitoredAndListed) {
    EXPECT_EQ(hear({FrameType::Unproto, "N0KN", "BEACON", "IAH*,LAG", "Hi there\r"}),
              "N0KN>BEACON,IAH*,LAG:\r\nHi there\r\n");
    // A text without CR still gets a line end on the terminal.
    EXPECT_EQ(hear({FrameType::Unproto, "W0XI-7", "NODES", "", "KCNODE"}),
              "W0XI-7>NODES:\r\nKCNODE\r\n");
    type("ECHO OFF\r");
    // The latest comes first. The star marks N0KN, whose frame came by way of IAH*, while W0XI-7
    // was heard with no path.
    EXPECT_EQ(type("MH\r"), "W0XI-7          01/09/88 08:25:15\r\n"
                            "N0KN*           01/09/88 08:25:15\r\ncmd:");
    EXPECT_EQ(type("MH L\r"), "W0XI-7 > NODES 01/09/88 08:25:15\r\n"
                              "N0KN > BEACON 01/09/88 08:25:15\r\nVIA IAH*,LAG\r\ncmd:");
    // The node's name comes from the text of the frame sent to NODES.
    EXPECT_EQ(type("ND L\r"), "KCNODE (W0XI-7) 01/09/88 08:25:15\r\ncmd:");
    type("MCOM ON\r");
    // With MCOM ON a connect between two other stations is shown, marked with its frame type and
    // without text.
    EXPECT_EQ(hear({FrameType::Connect, "K1ABC", "W1AW", "", ""}), "K1ABC>W1AW <C>:\r\n");
    type("MONITOR OFF\r");
    EXPECT_EQ(hear({FrameType::Unproto, "N0KN", "BEACON", "", "again\r"}), "");
    type("MH C\r");
    EXPECT_EQ(type("MH\r"), "cmd:");
}

TEST_F(TncTest, BeaconGoesOutEveryGivenMinutes) {
    // The interval starts when the command is typed, at 0, so the first beacon falls due at 10 *
    // 60000 = 600000 ms.
    type("BT VEKTNC here \xf0\rBEACON EVERY 10\r");
    output.air.clear();
    at(10 * 60000 - 1);
    EXPECT_TRUE(output.air.empty());
    at(10 * 60000);
    ASSERT_EQ(output.air.size(), 1u);
    EXPECT_EQ(output.air[0],
              (Frame{FrameType::Unproto, "N0CALL", "BEACON", "", "VEKTNC here \xf0"}));
    at(20 * 60000);
    EXPECT_EQ(output.air.size(), 2u);
    tnc->beaconNow(); // on command, whatever the interval
    EXPECT_EQ(output.air.size(), 3u);
    EXPECT_EQ(output.air[2], output.air[0]);
    // One millisecond short of the next regular beacon at 1800000, the one sent by hand has added
    // none of its own.
    at(30 * 60000 - 1);
    EXPECT_EQ(output.air.size(), 3u) << "the interval keeps its own time";

    // Another TNC's beacon as the monitor shows it, its last byte kept.
    EXPECT_EQ(hear({FrameType::Unproto, "N0BBB", "BEACON", "", "VEKTNC here \xf0"}),
              "N0BBB>BEACON:\r\nVEKTNC here \xf0\r\n");
}
} // namespace
} // namespace vektnc::tncsim
