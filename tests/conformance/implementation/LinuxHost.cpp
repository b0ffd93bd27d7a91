// The native build of the suite runs against the Linux host.
#include "KnownDifferences.h"

namespace conformance {

Implementation CurrentImplementation() { return Implementation::LinuxHost; }

}  // namespace conformance
