// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The reply blocks the server sends.

#include "callbook.h"
#include "platform/samapi/samapi_wire.h"

namespace vektnc::samapi {

// Status 0 with the record's texts in their slots. A missing middle initial is sent as a space.
Reply RecordReply(const CallbookRecord& record);
// A reply that carries only a status.
Reply StatusReply(Status status);

} // namespace vektnc::samapi
