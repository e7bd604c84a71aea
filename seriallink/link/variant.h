// The build-time choice of variant: each library of the serial link is this source
// compiled with one SERIALLINK_VARIANT_* definition.
#pragma once

#include "link/link_profile.h"

namespace seriallink {
#if defined(SERIALLINK_VARIANT_NETLINKER)
inline constexpr const LinkProfile& kVariant = kNetLinker;
#elif defined(SERIALLINK_VARIANT_RFLINKER)
inline constexpr const LinkProfile& kVariant = kRfLinker;
#else
#error "the serial link is built as one variant: define SERIALLINK_VARIANT_NETLINKER or SERIALLINK_VARIANT_RFLINKER"
#endif
}  // namespace seriallink
