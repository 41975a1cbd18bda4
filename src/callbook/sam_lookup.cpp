#include "callbook/callbook.h"
#include "callbook/callbook_internal.h"
#include "platform/callbook/samapi_client.h"
#include "screen/popup.h"
#include "screen/windows.h"
#include "state/context.h"
#include "state/text.h"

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
    record.callsign = getText(reply, CallsignSlot);
    record.operatorClass = getText(reply, OperatorClassSlot);
    record.lastName = getText(reply, LastNameSlot);
    record.firstName = getText(reply, FirstNameSlot);
    record.middleInitial = getText(reply, MiddleInitialSlot);
    record.street = getText(reply, StreetSlot);
    record.city = getText(reply, CitySlot);
    record.state = getText(reply, StateSlot);
    record.zip = getText(reply, ZipSlot);
    record.code = getText(reply, ServiceCodeSlot);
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
    waitForEnterOrEsc(ctx);
    screen.textBackground(PcColour::Black);
    closeCallbookPopup(screen);
}

// A line in light red in the terminal window, at the cursor.
void lookupFailed(Context& ctx, const std::string& text) {
    ctx.screen.textColor(PcColour::LightRed);
    ctx.screen.writeLn(text);
}

} // namespace

void SamLookup(Context& ctx) {
    // The multiplex number and the server are found afresh at every lookup.
    const int multiplex = samapi::multiplexNumber(std::getenv("SAMAPI"));
    if (!samapi::installed(multiplex)) {
        callbookNotice(ctx, " *** SAMAPI not installed",
                       " *** You must load SAMAPI into memory in order to use this function.");
        return;
    }
    // As typed: not raised to upper case, and an empty text is looked up like any other.
    const std::string typed = readCallsign(ctx);
    const std::optional<samapi::Reply> reply =
        samapi::lookup(multiplex, samapi::makeRequest(typed));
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
