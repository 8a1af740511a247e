#include "app/app.h"

namespace ss {
int RunApp(int, char**) { return 0; }
}  // namespace ss
