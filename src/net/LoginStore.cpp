// The interface's out-of-line destructor.
#include "net/LoginStore.h"

LoginStore::~LoginStore() = default;
