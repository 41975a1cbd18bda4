#include "kpc3/air.h"

#include "text/text_case.h"

namespace vektnc::kpc3 {

bool SameCall(std::string_view a, std::string_view b) {
    return UpperCase(a) == UpperCase(b);
}

} // namespace vektnc::kpc3
