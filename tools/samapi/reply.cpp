// SPDX-License-Identifier: GPL-2.0-or-later
#include "reply.h"

namespace vektnc::samapi {

// Builds the blocks sent in answer to a lookup. RecordReply() starts from StatusReply(), which
// zeroes the block and sets the status in its first element, and then puts each text of the record
// in its slot.
Reply RecordReply(const CallbookRecord& record) {
    Reply reply = StatusReply(Found);
    PutText(reply, CallsignSlot, record.callsign);
    PutText(reply, OperatorClassSlot, record.operatorClass);
    PutText(reply, LastNameSlot, record.lastName);
    PutText(reply, FirstNameSlot, record.firstName);
    PutText(reply, MiddleInitialSlot, record.middleInitial.empty() ? " " : record.middleInitial);
    PutText(reply, StreetSlot, record.street);
    PutText(reply, CitySlot, record.city);
    PutText(reply, StateSlot, record.state);
    PutText(reply, ZipSlot, record.zip);
    PutText(reply, ServiceCodeSlot, record.serviceCode);
    return reply;
}

Reply StatusReply(Status status) {
    // The braces zero the whole block, so a reply with only a status holds no leftover memory.
    Reply reply{};
    reply[0] = status;
    return reply;
}

} // namespace vektnc::samapi
