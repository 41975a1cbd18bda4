// SPDX-License-Identifier: GPL-2.0-or-later
#include "callbook/callbook.h"
#include "callbook/callbook_internal.h"
#include "platform/samapi/samapi_client.h"
#include "screen/popup.h"
#include "screen/windows.h"
#include "state/context.h"
#include "text/text.h"

#include <cstdlib>
#include <optional>

namespace vektnc {

namespace {

// The fields of a found record, copied out of the reply before anything is shown.
struct SamRecord {
    Text<6> callsign;
    Text<1> operatorClass;
    Text<20> lastName;
    Text<11> firstName;
    Text<1> middleInitial;
    Text<35> street;
    Text<20> city;
    Text<2> state;
    Text<5> zip;
    Text<2> code;
};

SamRecord recordOf(const samapi::Reply& reply) {
    using namespace samapi;
    SamRecord record;
    record.callsign = GetText(reply, CallsignSlot);
    record.operatorClass = GetText(reply, OperatorClassSlot);
    record.lastName = GetText(reply, LastNameSlot);
    record.firstName = GetText(reply, FirstNameSlot);
    record.middleInitial = GetText(reply, MiddleInitialSlot);
    record.street = GetText(reply, StreetSlot);
    record.city = GetText(reply, CitySlot);
    record.state = GetText(reply, StateSlot);
    record.zip = GetText(reply, ZipSlot);
    record.code = GetText(reply, ServiceCodeSlot);
    return record;
}

// The record in (40,6)-(65,11): its 24 columns wrap a longer line, and the window then scrolls
// its first lines away.
void showRecord(Context& ctx, const SamRecord& record) {
    Screen& screen = ctx.screen;
    OpenPopup(screen, 40, 6, 65, 11, PopupFrameAttr, 2);
    screen.textBackground(PcColour::Blue);
    screen.clrScr();
    screen.textColor(PcColour::LightCyan);
    screen.writeLn(record.callsign.str() + "  (" + record.code.str() +
                   ")   LC : " + record.operatorClass.str());
    std::string name = record.firstName.str() + " ";
    if (!record.middleInitial.empty() && record.middleInitial != " ")
        name += record.middleInitial.str() + " ";
    screen.writeLn(name + record.lastName.str());
    screen.writeLn(record.street);
    screen.write(record.city.str() + ", " + record.state.str() + " " + record.zip.str());
    WaitForEnterOrEsc(ctx);
    screen.textBackground(PcColour::Black);
    CloseCallbookPopup(screen);
}

// A line in light red in the terminal window, at the cursor.
void lookupFailed(Context& ctx, const std::string& text) {
    ctx.screen.textColor(PcColour::LightRed);
    ctx.screen.writeLn(text);
}

} // namespace

void SamLookup(Context& ctx) {
    // The multiplex number and the server are found afresh at every lookup.
    const int multiplex = samapi::MultiplexNumber(std::getenv("SAMAPI"));
    if (!samapi::Installed(multiplex)) {
        CallbookNotice(ctx, " *** SAMAPI not installed",
                       " *** You must load SAMAPI into memory in order to use this function.");
        return;
    }
    // As typed: not raised to upper case, and an empty text is looked up like any other.
    const std::string typed = ReadCallsign(ctx);
    const std::optional<samapi::Reply> reply =
        samapi::Lookup(multiplex, samapi::MakeRequest(typed));
    if (!reply) {
        // The server went away after the check, or took longer than its time-out.
        lookupFailed(ctx, "*** SAMAPI gave no answer");
        return;
    }
    const std::uint8_t status = (*reply)[0];
    if (status == samapi::Found) {
        showRecord(ctx, recordOf(*reply));
    } else if (status == samapi::NotFound) {
        lookupFailed(ctx, "*** Call not found");
    } else {
        lookupFailed(ctx, "*** SAMAPI error " + std::to_string(status));
    }
}

} // namespace vektnc
