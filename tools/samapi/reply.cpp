#include "reply.h"

namespace vektnc::samapi {

Reply recordReply(const CallbookRecord& record) {
    Reply reply = statusReply(Found);
    putText(reply, CallsignSlot, record.callsign);
    putText(reply, OperatorClassSlot, record.operatorClass);
    putText(reply, LastNameSlot, record.lastName);
    putText(reply, FirstNameSlot, record.firstName);
    putText(reply, MiddleInitialSlot, record.middleInitial.empty() ? " " : record.middleInitial);
    putText(reply, StreetSlot, record.street);
    putText(reply, CitySlot, record.city);
    putText(reply, StateSlot, record.state);
    putText(reply, ZipSlot, record.zip);
    putText(reply, ServiceCodeSlot, record.serviceCode);
    return reply;
}

Reply statusReply(Status status) {
    Reply reply{};
    reply[0] = status;
    return reply;
}

} // namespace vektnc::samapi
