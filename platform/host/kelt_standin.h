// Marks the body of a function whose owner is not built yet: until then the
// game runs as if that feature were idle. Building the real function means
// deleting the marked body; a leftover one is a duplicate definition and the
// build fails. `grep -rn KELT_STANDIN` lists what is left.
#pragma once

#define KELT_STANDIN
