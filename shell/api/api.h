#pragma once
// Everything a window needs to talk to the API server.

#include "shell/api/calls.h"       // IWYU pragma: export
#include "shell/api/conditions.h"  // IWYU pragma: export
#include "shell/api/quoting.h"     // IWYU pragma: export
#include "shell/api/reply.h"       // IWYU pragma: export
#include "shell/api/requests.h"    // IWYU pragma: export
#include "shell/api/transport.h"   // IWYU pragma: export
