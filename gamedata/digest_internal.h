// Lets the tests run the portable block functions on a machine whose
// processor has the SHA extensions.
#pragma once

extern int digest_portable_only;
