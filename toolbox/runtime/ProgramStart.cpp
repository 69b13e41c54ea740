// The program's start-up code, linked into the program itself and nothing else: before the
// program's main runs, the toolbox is told that it runs on the default context, which the
// first call then makes (see context()).
#include "Context.h"

namespace {

const bool started = (tb::startProgram(), true);

}  // namespace
